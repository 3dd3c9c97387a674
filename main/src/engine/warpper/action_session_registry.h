// The live sessions of one controller kind, process-wide, in creation order: where executors' end
// reports find their session by id. A session is entered when its controller keeps it and leaves
// when its end has been handled or its controller deletes it, so an end report reaches exactly
// the sessions some live controller still holds.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/warpper/ar_base_action_session.h"

namespace ae {

class ActionSessionRegistry {
public:
    void add(ARBaseActionSession* session) { _sessions.push_back(session); }
    void remove(const ARBaseActionSession* session) {
        auto it = std::find(_sessions.begin(), _sessions.end(), session);
        if (it != _sessions.end()) _sessions.erase(it);
    }
    // Id 0 belongs to no session: unplayed, refused and ended ones all answer it.
    ARBaseActionSession* find(unsigned int id) const {
        if (id == 0) return nullptr;
        for (ARBaseActionSession* session : _sessions) {
            if (session->session_id() == id) return session;
        }
        return nullptr;
    }
    void deliver_end(unsigned int id, InsRunResult result) {
        ARBaseActionSession* session = find(id);
        if (!session) return;
        session->notify_end(result);
        remove(session);
        ++_end_count;
    }
    // How many end reports reached a session so far.
    size_t end_count() const { return _end_count; }
    size_t size() const { return _sessions.size(); }

private:
    std::vector<ARBaseActionSession*> _sessions;
    size_t _end_count = 0;
};

}  // namespace ae

// A controller keeps every session it made until it goes, because scripts may still hold them, so a
// script that makes sessions on one node without end would grow that list without bound, outside
// the memory the script VM is allowed. At the cap, the sessions that have ended are let go first (a
// script still holding one meets the self error, as with any object that is gone); when none has
// ended, the controller refuses and says so once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/warpper/action_session_registry.h"

namespace ae {

constexpr size_t k_max_sessions_per_controller = 1024;

class SessionCapacity {
public:
    // True when one more session may be kept. A full controller looks for ended sessions again
    // only once some session of its kind has ended since it last looked, so a script calling on
    // against the cap costs no scan per call.
    template <class Session>
    bool make_room(std::vector<std::unique_ptr<Session>>& sessions, ActionSessionRegistry& registry,
                   const std::string& host_name) {
        if (sessions.size() < k_max_sessions_per_controller) return true;
        if (registry.end_count() != _ends_seen) {
            _ends_seen = registry.end_count();
            sessions.erase(std::remove_if(sessions.begin(), sessions.end(),
                                          [&registry](const std::unique_ptr<Session>& session) {
                                              if (!session->is_invalidated()) return false;
                                              registry.remove(session.get());
                                              return true;
                                          }),
                           sessions.end());
            if (sessions.size() < k_max_sessions_per_controller) return true;
        }
        if (!_refusal_reported) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "node %s holds %zu sessions that have not ended: no more are made\n",
                   host_name.c_str(), sessions.size());
            _refusal_reported = true;
        }
        return false;
    }

private:
    size_t _ends_seen = size_t(-1);
    bool _refusal_reported = false;
};

}  // namespace ae

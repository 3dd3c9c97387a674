// The JSON items that scripts hold are bare tree nodes, and a script decides when trees are
// freed and how they are joined. Every item the engine hands out is tracked here, so that a
// script's mistake (deleting a member, a tree twice, a tree still referred to, adding an item
// that already has a container, making a tree contain itself) is refused instead of freeing
// memory twice or recursing for ever.
#pragma once

#include "engine/base/utils/cjson_fwd.h"

namespace ae {

class JsonTrees {
public:
    static JsonTrees& instance();

    // Starts tracking a new root and everything in it, owned by the state whose scripts are
    // running (running_script_state); passes the root through (null included).
    cJSON* track_root(cJSON* root);
    // Frees the roots of that owner that its scripts never freed nor gave to a container.
    void delete_owned_by(const void* owner);
    // The item when it belongs to a live tree; null, with a log line naming `operation`, otherwise.
    const cJSON* live(const cJSON* item, const char* operation);
    cJSON* live(cJSON* item, const char* operation);

    // Frees a live root that no other tree refers into; anything else is refused with a log line.
    void delete_root(cJSON* item);
    // Adds `item` to the live `container` through `add` (mode 0: the container takes the item,
    // which must be a root; mode 1: a reference entry), unless that would make a tree contain
    // itself; the new entry is tracked.
    void add_item(cJSON* container, cJSON* item, int mode, void (*add)(cJSON*, cJSON*, int, const char*),
                  const char* key);
    // Tracks the member that was just appended to the live `container`.
    void track_last_member(cJSON* container);

private:
    JsonTrees() = default;
    struct State;
    State& _state();
};

}  // namespace ae

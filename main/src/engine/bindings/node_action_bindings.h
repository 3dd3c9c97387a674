// What the node's action, media and material bindings do beyond calling one node operation.
// Included by the generated module only.
#pragma once

#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/lua_table_conversion.h"
#include "engine/warpper/ar_node.h"

// The result kind `script_map` (declared in the generation hooks): a map handed to the script as
// a new table.
using script_map = ::ae::MapData;

inline void tolua_pushscriptmap(lua_State* state, const ::ae::MapData& map) {
    ::ae::mapdata_to_lua_table(state, &map);
}

namespace ae {

// Scripts pass a flag that has never had an effect; the colour is all there is.
inline void node_set_virtual_color(ARNode* self, float r, float g, float b, float a, bool) {
    self->set_virtual_color(r, g, b, a);
}

// Repeat counts arrive unsigned; the node counts in int, and more repeats than that never end.
inline int clip_repeat_count(unsigned int repeat_count) {
    return static_cast<int>(std::min<unsigned int>(repeat_count, INT_MAX));
}

inline unsigned int node_play_clip_range_counted(ARNode* self, float speed, unsigned int repeat_count,
                                                 int start_frame, int end_frame) {
    return self->play_pod_animation_all(speed, clip_repeat_count(repeat_count), start_frame, end_frame);
}

inline unsigned int node_play_clip_counted(ARNode* self, float speed, unsigned int repeat_count,
                                           const std::string& clip) {
    return self->play_pod_animation_all(speed, clip_repeat_count(repeat_count), clip);
}

}  // namespace ae

// The identity and conflict settings of one action, carried by its parameter record (or a
// motion's parameter block) and copied into its executor at setup.
#pragma once

#include <cstdint>
#include <string>

namespace ae {

// The kinds of action; the queue only weighs actions of one kind against each other.
enum ActionType : int32_t {
    k_action_skeletal = 1,
    k_action_rotate = 2,
    k_action_translate = 4,
    k_action_scale = 6,
    k_action_music = 7,
    k_action_video = 8,
    k_action_image_sequence = 9,
    k_action_fade = 10,
    k_action_vertex = 14,
    k_action_blend_shape = 15,
};

struct ActionInfo {
    int32_t action_type = 0;
    int32_t forward_logic = 0;
    int32_t backward_logic = 0;
    uint64_t start_delay = 0;  // milliseconds between start and run
    std::string node_name;
    uint32_t id = 0;
};

}  // namespace ae

// The conflict settings a script gives an action, and the strategy names the action messages
// carry for them.
#pragma once

#include <cstdint>
#include <string>

namespace ae {

enum ForwardLogic : int32_t {
    k_wait_forward = 0,
    k_cancel_forward = 1,
    k_cancel_all_forward = 2,
    k_cancel_self = 3,
    k_wait_all_forward = 4,
    k_force_cancel_forward = 5,
    k_blend_forward = 6,
};

enum BackwardLogic : int32_t {
    k_can_be_canceled = 0,
    k_cannot_be_canceled = 1,
    k_cancel_backward = 2,
};

struct ActionPriorityConfig {
    int32_t forward_logic = k_wait_forward;
    int32_t backward_logic = k_can_be_canceled;
};

// Codes without a name of their own (blend_forward among them) are sent as the defaults.
const char* forward_strategy_name(int32_t code);
const char* backward_strategy_name(int32_t code);
// The codes of the names, blend_forward included; -1 for an unknown name.
int32_t forward_strategy_code(const std::string& name);
int32_t backward_strategy_code(const std::string& name);

}  // namespace ae

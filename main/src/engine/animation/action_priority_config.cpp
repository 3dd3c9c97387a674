/*
 * Maps conflict codes to the strategy names carried by action messages, and names back to codes; a
 * name's index in its table is its code.
 */
#include "engine/animation/action_priority_config.h"


namespace ae {

namespace {

// The order must follow ForwardLogic, since code_of answers the index; blend_forward is found by
// code_of but never given out by forward_strategy_name.
constexpr const char* k_forward_names[] = {"wait_forward",     "cancel_forward",       "cancel_all_forward",
                                           "cancel_self",      "wait_all_forward",     "force_cancel_forward",
                                           "blend_forward"};
constexpr const char* k_backward_names[] = {"can_be_canceled", "cannot_be_canceled", "cancel_backward"};

template <size_t N>
int32_t code_of(const char* const (&names)[N], const std::string& name) {
    // A linear search; with duplicate names the first index wins.
    for (size_t i = 0; i < N; ++i) {
        if (name == names[i]) return int32_t(i);
    }
    return -1;
}

}  // namespace

const char* forward_strategy_name(int32_t code) {
    // Example: 3 gives cancel_self, while 0, 6, negative codes and codes above 6 all give
    // wait_forward.
    return code > 0 && code < k_blend_forward ? k_forward_names[code] : k_forward_names[0];
}

const char* backward_strategy_name(int32_t code) {
    return code > 0 && code <= k_cancel_backward ? k_backward_names[code] : k_backward_names[0];
}

int32_t forward_strategy_code(const std::string& name) { return code_of(k_forward_names, name); }
int32_t backward_strategy_code(const std::string& name) { return code_of(k_backward_names, name); }

}  // namespace ae

// The base of the records an action is started with: the id its creator drew, the action's
// identity and conflict settings, then what the kind needs.
#pragma once

#include <cstdint>

#include "engine/animation/action_info.h"

namespace ae {

class ExecutorParam {
public:
    ExecutorParam() = default;
    virtual ~ExecutorParam() = default;

    uint32_t id = 0;
    ActionInfo action_info;
};

}  // namespace ae

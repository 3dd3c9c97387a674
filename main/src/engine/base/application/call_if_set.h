// Calls a callback member of the application records only when the 3D side has set it; a member
// left empty means that side has nothing to do there.
#pragma once

#include <utility>

namespace ae {

template <typename Function, typename... Args>
void call_if_set(const Function& function, Args&&... args) {
    if (function) function(std::forward<Args>(args)...);
}

}  // namespace ae

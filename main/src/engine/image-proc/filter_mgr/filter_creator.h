// How every engine filter class is made: allocated without throwing, constructed, initialised,
// and destroyed again (giving null) when its initialisation fails. Never throws, never logs.
#pragma once

#include <new>
#include <utility>

namespace ae {

template <typename T, typename... Args>
T* create_initialised_filter(Args&&... args) {
    T* filter = new (std::nothrow) T(std::forward<Args>(args)...);
    if (filter && !filter->init()) {
        delete filter;
        return nullptr;
    }
    return filter;
}

}  // namespace ae

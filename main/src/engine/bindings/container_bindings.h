// Checks of the standard containers' bindings. Included by the generated module only.
//
// Scripts index containers with any number: an index outside the elements is logged and reads or
// writes nothing. Container storage lives outside the script VM's memory limit, so a container
// stops growing at a fixed element count instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/bindings/binding_errors.h"

namespace ae {

// The most elements a script's container holds (16 MiB of points).
constexpr std::size_t kScriptContainerCap = std::size_t{1} << 20;

template <class T>
bool script_index_in_range(const std::vector<T>& container, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < container.size()) return true;
    print_script_error("container index " + std::to_string(index) + " outside 0.." +
                       std::to_string(static_cast<long long>(container.size()) - 1));
    return false;
}

template <class T>
bool script_container_may_grow(const std::vector<T>& container) {
    if (container.size() < kScriptContainerCap) return true;
    print_script_error("container full: " + std::to_string(kScriptContainerCap) + " elements");
    return false;
}

}  // namespace ae

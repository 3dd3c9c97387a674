#include "engine/warpper/live_wrappers.h"

#include <unordered_map>

namespace ae {

namespace {

// Wrappers live on the thread that runs the scripts and the frame; the table is not locked.
std::unordered_map<const void*, WrapperKind>& table() {
    static std::unordered_map<const void*, WrapperKind> s_table;
    return s_table;
}

}  // namespace

void enter_live_wrapper(const void* address, WrapperKind kind) {
    if (address) table()[address] = kind;
}

void leave_live_wrapper(const void* address) { table().erase(address); }

bool is_live_wrapper(const void* address, WrapperKind kind) {
    if (!address) return false;
    auto found = table().find(address);
    if (found == table().end()) return false;
    return found->second == kind || (kind == WrapperKind::Node && found->second == WrapperKind::Camera);
}

int live_wrapper_count() { return static_cast<int>(table().size()); }

}  // namespace ae

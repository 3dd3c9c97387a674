#include "engine/warpper/live_wrappers.h"

#include <mutex>
#include <unordered_map>

namespace ae {

namespace {

// Most wrappers live on the thread that runs the scripts and the frame, but physics bodies go with
// their entities, also on the IO thread.
std::mutex& table_mutex() {
    static std::mutex s_mutex;
    return s_mutex;
}

std::unordered_map<const void*, WrapperKind>& table() {
    static std::unordered_map<const void*, WrapperKind> s_table;
    return s_table;
}

}  // namespace

void enter_live_wrapper(const void* address, WrapperKind kind) {
    std::lock_guard<std::mutex> lock(table_mutex());
    if (address) table()[address] = kind;
}

void leave_live_wrapper(const void* address) {
    std::lock_guard<std::mutex> lock(table_mutex());
    table().erase(address);
}

bool is_live_wrapper(const void* address, WrapperKind kind) {
    if (!address) return false;
    std::lock_guard<std::mutex> lock(table_mutex());
    auto found = table().find(address);
    if (found == table().end()) return false;
    return found->second == kind || (kind == WrapperKind::Node && found->second == WrapperKind::Camera);
}

int live_wrapper_count() {
    std::lock_guard<std::mutex> lock(table_mutex());
    return static_cast<int>(table().size());
}

}  // namespace ae

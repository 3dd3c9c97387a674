#include "engine/base/data/algo_handle_registry.h"

#include <cerrno>
#include <cstdlib>

#include "engine/log/log.h"

namespace ae {

AlgoHandleRegistry& AlgoHandleRegistry::instance() {
    // Never destroyed: copies may be released by other singletons' destructors at exit.
    static AlgoHandleRegistry* registry = new AlgoHandleRegistry();
    return *registry;
}

void AlgoHandleRegistry::add(const AlgoHandle* handle) {
    if (!handle) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _known.insert(handle);
}

void AlgoHandleRegistry::remove(const AlgoHandle* handle) {
    std::lock_guard<std::mutex> lock(_mutex);
    _known.erase(handle);
}

const AlgoHandle* AlgoHandleRegistry::resolve(int64_t address, const char* caller) const {
    const auto* handle = reinterpret_cast<const AlgoHandle*>(static_cast<intptr_t>(address));
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (address > 0 && _known.count(handle)) return handle;
    }
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s: unknown algorithm handle address %lld\n", caller,
           static_cast<long long>(address));
    return nullptr;
}

const AlgoHandle* AlgoHandleRegistry::resolve(const std::string& text, const char* caller) const {
    errno = 0;
    char* end = nullptr;
    const long long address = std::strtoll(text.c_str(), &end, 10);
    // Text that is not a whole decimal number names no record; 0 is never registered.
    const bool whole = !text.empty() && end && *end == '\0' && errno == 0;
    return resolve(whole ? static_cast<int64_t>(address) : 0, caller);
}

}  // namespace ae

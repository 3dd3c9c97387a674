/*
 * Keeps a map from record addresses to their types, guarded by one mutex. _issue files an address
 * and returns its decimal text; revoke forgets it. _read parses such text and copies bytes only
 * when the address is filed under the same type. _find looks up a numeric address and may erase it
 * in the same locked step; _take_all removes every record of one type. A lookup that fails logs
 * the handle and touches no memory at that address.
 */
#include "engine/filter_framework/handle_registry.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <typeindex>

#include "engine/log/log.h"
#include "engine/log/str_format.h"

namespace ae {

namespace {

std::mutex& registry_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Keyed by address, so two records at one address cannot coexist; issuing again replaces the
// stored type.
std::map<uintptr_t, std::type_index>& records() {
    static std::map<uintptr_t, std::type_index> map;
    return map;
}

// Only plain decimal digits: signs, blanks and trailing text are not handle texts.
bool parse_address(const std::string& text, uintptr_t& out) {
    // Twenty digits is the length of UINT64_MAX, so longer text could only overflow.
    if (text.empty() || text.size() > 20) return false;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Refuses before multiplying: for value 1844674407370955161, digit 6 gives a limit of
        // 1844674407370955160 and is refused, while digit 5 gives 1844674407370955161 and is
        // accepted.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    // Zero is never a filed address; on a 32-bit target, numbers past UINTPTR_MAX are refused
    // here.
    if (value == 0 || value > UINTPTR_MAX) return false;
    out = static_cast<uintptr_t>(value);
    return true;
}

void report_unknown(const std::string& text) {
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "handle \"%s\" names no live record\n", text.c_str());
}

}  // namespace

std::string HandleRegistry::_issue(const void* record, const std::type_info& type) {
    const auto address = reinterpret_cast<uintptr_t>(record);
    {
        std::lock_guard<std::mutex> lock(registry_mutex());
        records().insert_or_assign(address, std::type_index(type));
    }
    return str_format("%llu", static_cast<unsigned long long>(address));
}

void HandleRegistry::revoke(const void* record) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    records().erase(reinterpret_cast<uintptr_t>(record));
}

bool HandleRegistry::_read(const std::string& text, const std::type_info& type, void* out, size_t size) {
    uintptr_t address = 0;
    if (parse_address(text, address)) {
        std::lock_guard<std::mutex> lock(registry_mutex());
        auto entry = records().find(address);
        if (entry != records().end() && entry->second == std::type_index(type)) {
            // Copied under the lock so a concurrent revoke cannot free the record mid-read.
            std::memcpy(out, reinterpret_cast<const void*>(address), size);
            return true;
        }
    }
    report_unknown(text);
    return false;
}

void* HandleRegistry::_find(long long address, const std::type_info& type, bool revoke) {
    // Zero and negative numbers are refused before the cast, which would otherwise turn them into
    // large addresses.
    if (address > 0) {
        std::lock_guard<std::mutex> lock(registry_mutex());
        auto entry = records().find(static_cast<uintptr_t>(address));
        if (entry != records().end() && entry->second == std::type_index(type)) {
            // Lookup and erase share one lock, so two concurrent takes of one handle cannot both
            // succeed.
            if (revoke) records().erase(entry);
            return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
        }
    }
    report_unknown(std::to_string(address));
    return nullptr;
}

std::vector<void*> HandleRegistry::_take_all(const std::type_info& type) {
    std::vector<void*> taken;
    std::lock_guard<std::mutex> lock(registry_mutex());
    for (auto entry = records().begin(); entry != records().end();) {
        if (entry->second == std::type_index(type)) {
            taken.push_back(reinterpret_cast<void*>(entry->first));
            // erase returns the next entry, so the loop goes on without a dangling iterator.
            entry = records().erase(entry);
        } else {
            ++entry;
        }
    }
    return taken;
}

}  // namespace ae

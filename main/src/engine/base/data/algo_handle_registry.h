// The algorithm records whose addresses the engine may dereference. Java and scripts pass records
// around as bare numbers (an address, or its decimal text); a number the engine did not issue (its
// own copies) or accept (records the algorithm library announces before handing them to Java) is
// refused instead of being read, since reading it could crash the process or leak its memory.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

#include "engine/base/data/algo_handle.h"

namespace ae {

class AlgoHandleRegistry {
public:
    static AlgoHandleRegistry& instance();

    // The algorithm library announces a record before Java may pass its address in, and withdraws
    // it before freeing it; the engine does the same for its own copies. While announced, the
    // record's image, textures and float handles are also readable through their handle texts by
    // the filters' texture and float-array property setters (see HandleRegistry).
    void add(const AlgoHandle* handle);
    void remove(const AlgoHandle* handle);

    // The record at `address`, or null with an ERROR line naming `caller`.
    const AlgoHandle* resolve(int64_t address, const char* caller) const;
    // The same for a handle text (the decimal address scripts receive).
    const AlgoHandle* resolve(const std::string& text, const char* caller) const;

private:
    AlgoHandleRegistry() = default;

    mutable std::mutex _mutex;
    std::unordered_set<const AlgoHandle*> _known;
};

}  // namespace ae

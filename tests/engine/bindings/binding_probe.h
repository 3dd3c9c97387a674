// A class bound only for the tests of the binding conventions: it counts its live objects and
// takes the argument kinds that the generator converts.
#pragma once

#include <string>

#include "engine/base/bridge/map_data.h"

namespace ae::test {

class BindingProbe {
public:
    static inline int alive = 0;
    // An object the "engine" owns; scripts may use it but not destroy it.
    static BindingProbe& engine_owned() {
        static BindingProbe probe;
        return probe;
    }

    int count = 0;
    unsigned int amount = 0;
    float value = 0.0f;

    BindingProbe() { ++alive; }
    BindingProbe(int c, float v) : count(c), value(v) { ++alive; }
    BindingProbe(const BindingProbe& other) : count(other.count), amount(other.amount), value(other.value) { ++alive; }
    BindingProbe& operator=(const BindingProbe&) = default;
    ~BindingProbe() { --alive; }

    BindingProbe copy() const { return *this; }
    int echo_int(int v) const { return v; }
    unsigned int echo_unsigned(unsigned int v) const { return v; }
    std::string echo_string(const std::string& s) const { return s; }
    bool echo_bool(bool b) const { return b; }
    void bump(int& v) const { v += 1; }
    int count_entries(MapData* map) const { return map ? map->get_size() : -1; }
    int with_defaults(int a = 5, bool flag = true) const { return a + (flag ? 100 : 0); }
};

}  // namespace ae::test

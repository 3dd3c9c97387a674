// A fuzz input read front to back as the values a target builds from; past its end every read
// answers zero, so a short input still makes a whole (if empty) case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ae::fuzz {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool empty() const { return _at >= _size; }
    uint8_t byte() { return empty() ? 0 : _data[_at++]; }
    bool flag() { return byte() & 1; }
    int small_int() { return static_cast<int8_t>(byte()); }
    uint32_t bits() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
        return value;
    }
    int any_int() { return static_cast<int>(bits()); }
    // Raw bits: any float, NaN and infinities included.
    float any_float() {
        const uint32_t raw = bits();
        float value;
        std::memcpy(&value, &raw, sizeof(value));
        return value;
    }
    // Up to `longest` - 1 bytes of the input's own.
    std::string text(size_t longest = 48) {
        const size_t length = byte() % longest;
        std::string out;
        for (size_t i = 0; i < length && !empty(); ++i) out.push_back(static_cast<char>(byte()));
        return out;
    }
    // One of the names the target knows, or a text of the input's own.
    std::string name(const std::vector<const char*>& known) {
        const uint8_t pick = byte();
        return pick < known.size() ? known[pick] : text();
    }
    size_t count(size_t most) { return byte() % (most + 1); }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

}  // namespace ae::fuzz

/*
 * Parses a shader blob in one pass. The 4-byte tag and version are checked directly; a
 * bounds-checked Reader then reads the hash, the uniform count, each uniform record and the
 * counted shader text, in that order. The first read that would run past the end stops the parse
 * with a message in `error`.
 */
#include "engine/rendering/gfx/shader_blob.h"

#include <cstring>

namespace gfx {

namespace {

constexpr uint8_t k_version = 5;

// Bounds-checked little-endian reads over the blob.
class Reader {
public:
    Reader(const uint8_t* data, uint32_t size) : _data(data), _size(size) {}
    template <typename T>
    bool read(T& value) {
        // _offset never exceeds _size, so this difference is the number of bytes left and cannot
        // wrap.
        if (_size - _offset < sizeof(T)) return false;
        std::memcpy(&value, _data + _offset, sizeof(T));
        _offset += uint32_t(sizeof(T));
        return true;
    }
    bool read(std::string& text, uint32_t length) {
        if (_size - _offset < length) return false;
        text.assign(reinterpret_cast<const char*>(_data + _offset), length);
        _offset += length;
        return true;
    }

private:
    const uint8_t* _data;
    uint32_t _size;
    uint32_t _offset = 0;
};

}  // namespace

bool parse_shader_blob(const uint8_t* data, uint32_t size, ShaderBlob& blob, std::string& error) {
    if (!data || size < 4) {
        error = "shorter than its tag";
        return false;
    }
    const bool vertex = data[0] == 'V';
    if ((data[0] != 'V' && data[0] != 'F') || data[1] != 'S' || data[2] != 'H') {
        error = "not a vertex or fragment shader tag";
        return false;
    }
    if (data[3] != k_version) {
        error = "version " + std::to_string(data[3]) + " where 5 is read";
        return false;
    }
    Reader reader(data + 4, size - 4);
    // Reset before reading, so a failed parse leaves the blob partly filled, not as it was before
    // the call.
    blob = ShaderBlob{vertex, 0, {}, {}};
    uint16_t count = 0;
    if (!reader.read(blob.hash) || !reader.read(count)) {
        error = "header cut short";
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t length = 0;
        ShaderBlobUniform uniform;
        // Each uniform record is a u8 name length, the name, then u8 type, u8 num, u16 reg_index
        // and u16 reg_count, in that order.
        if (!reader.read(length) || !reader.read(uniform.name, length) || !reader.read(uniform.type) ||
            !reader.read(uniform.num) || !reader.read(uniform.reg_index) || !reader.read(uniform.reg_count)) {
            error = "uniform " + std::to_string(i) + " runs past the end";
            return false;
        }
        blob.uniforms.push_back(std::move(uniform));
    }
    uint32_t code_size = 0;
    if (!reader.read(code_size) || !reader.read(blob.code, code_size)) {
        error = "shader text runs past the end";
        return false;
    }
    // The text is followed by a 0; one inside the counted bytes ends it too.
    const size_t end = blob.code.find('\0');
    if (end != std::string::npos) blob.code.resize(end);
    // Text that is zero-length, or whose first byte is 0, is rejected.
    if (blob.code.empty()) {
        error = "no shader text";
        return false;
    }
    return true;
}

}  // namespace gfx

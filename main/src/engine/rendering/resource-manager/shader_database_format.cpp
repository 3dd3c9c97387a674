/*
 * Reads and writes the shader database's byte format through one set of records. Parsing goes
 * through a bounds-checked cursor that reads little-endian u32 values, raw byte spans and
 * length-prefixed names. Each section's count is checked against the bytes left before its vector
 * is sized. The result is built in a local and moved into the caller's record only when the whole
 * input passes. The writer emits the same fields in the same order with no checks of its own, so a
 * record that came from the parser writes back to the same bytes.
 */
#include "engine/rendering/resource-manager/shader_database_format.h"


namespace ae {

namespace {

// Smallest size of each record, so that a count can be checked against the bytes left before
// anything is reserved for it.
constexpr size_t k_shader_head = 4;
// Name length, first shader index and group count, each a u32; the name itself may be empty.
constexpr size_t k_program_head = 12;
// Name length and define count.
constexpr size_t k_group_head = 8;
// Only the name length.
constexpr size_t k_define_head = 4;
// Name length, type and element count.
constexpr size_t k_uniform_head = 12;
// Name length and stage.
constexpr size_t k_sampler_head = 8;

// A forward-only cursor over a byte span: every read checks the bytes left first and advances only
// on success, so a failed read leaves the offset unchanged and callers only test the bool.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    // Reads advance _offset only after their check, so it never passes _size and this subtraction
    // cannot wrap.
    size_t left() const { return _size - _offset; }

    bool u32(uint32_t& value) {
        if (left() < 4) return false;
        const uint8_t* b = _data + _offset;
        // Assembled byte by byte, so the result is little-endian on any host: bytes 01 02 03 04
        // give 0x04030201.
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        _offset += 4;
        return true;
    }
    bool bytes(const uint8_t*& at, uint32_t length) {
        // Comparing against left() instead of adding length to _offset keeps a huge length from
        // overflowing the test.
        if (left() < length) return false;
        at = _data + _offset;
        _offset += length;
        return true;
    }
    bool name(std::string& text, uint32_t length) {
        const uint8_t* at = nullptr;
        // The length limit is tested before bytes(), so an oversized name fails without moving the
        // cursor.
        if (length > k_max_shader_database_name || !bytes(at, length)) return false;
        text.assign(reinterpret_cast<const char*>(at), length);
        return true;
    }
    // A count of records of at least `record` bytes each that the bytes left can hold.
    bool count(uint32_t& value, size_t record) { return u32(value) && value <= left() / record; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _offset = 0;
};

// Stores the reason and returns false, so a call site fails in a single return statement.
bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// The define count is read before the group name, so it is checked against bytes that still
// include that name; each define is only a length followed by its bytes.
bool parse_group(Reader& reader, ShaderDatabaseFile::Group& group) {
    uint32_t length = 0;
    uint32_t defines = 0;
    if (!reader.u32(length) || !reader.count(defines, k_define_head) || !reader.name(group.name, length)) return false;
    group.defines.resize(defines);
    for (std::string& define : group.defines) {
        if (!reader.u32(length) || !reader.name(define, length)) return false;
    }
    return true;
}

// Fields come in the writer's order: name length, first shader index, group count, name. Once all
// groups are read, the program's variant count fixes how many shader indices it needs.
bool parse_program(Reader& reader, ShaderDatabaseFile::Program& program, size_t shaders, std::string& error) {
    uint32_t length = 0;
    uint32_t groups = 0;
    if (!reader.u32(length) || !reader.u32(program.first) || !reader.count(groups, k_group_head) ||
        !reader.name(program.name, length)) {
        return fail(error, "a program record is cut short or its name is longer than 2047 bytes");
    }
    program.groups.resize(groups);
    for (ShaderDatabaseFile::Group& group : program.groups) {
        if (!parse_group(reader, group)) {
            return fail(error, "a define group of program \"" + program.name +
                                   "\" is cut short or a name is longer than 2047 bytes");
        }
    }
    // Each variant uses two consecutive shader indices from first on. Example: first 4 with groups
    // of 2 and 3 defines gives 6 variants, indices 4..15, so at least 16 shaders. The 64-bit sum
    // cannot wrap, and a saturated UINT32_MAX always exceeds the 16-bit shader limit; an empty
    // group gives 0 variants, which only needs first not to exceed the shader count.
    if (uint64_t(program.first) + 2 * uint64_t(count_variants(program)) > shaders) {
        return fail(error, "the shader pairs of program \"" + program.name + "\" run past the shader list");
    }
    return true;
}

// Lowest byte first, the inverse of Reader::u32.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// No length or terminator; callers write the length before the fields that precede the name.
void put_name(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

// The product is kept in 64 bits, checked after each group and returned as UINT32_MAX once it
// passes that.
uint32_t count_variants(const ShaderDatabaseFile::Program& program) {
    uint64_t variants = 1;
    for (const ShaderDatabaseFile::Group& group : program.groups) {
        variants *= group.defines.size();
        if (variants > UINT32_MAX) return UINT32_MAX;
    }
    return uint32_t(variants);
}

// Sections are read strictly in file order: header, shaders, programs, uniforms, samplers. The
// caller's record is cleared first and replaced by the local only at the end, which is how every
// failing return leaves it empty.
bool parse_shader_database(const uint8_t* data, size_t size, ShaderDatabaseFile& file, std::string& error) {
    file = ShaderDatabaseFile{};
    ShaderDatabaseFile parsed;
    // A null pointer is read as zero bytes, so it fails on the header instead of being
    // dereferenced.
    Reader reader(data, data ? size : 0);
    uint32_t shaders = 0, programs = 0, uniforms = 0, samplers = 0;
    if (!reader.u32(parsed.tag) || !reader.u32(shaders) || !reader.u32(programs) || !reader.u32(uniforms) ||
        !reader.u32(samplers)) {
        return fail(error, "the header is cut short");
    }
    // Tested before the byte bound, so a count over 16 bits reports this reason even when it also
    // runs past the end.
    if (shaders > k_max_database_shaders) return fail(error, "more shaders than 16-bit indices reach");
    if (shaders > reader.left() / k_shader_head) return fail(error, "the shader count runs past the end");
    parsed.shaders.resize(shaders);
    for (ShaderDatabaseFile::Shader& shader : parsed.shaders) {
        // Shader bytes are not copied; each record points into the input, which must outlive the
        // parsed record.
        if (!reader.u32(shader.size) || !reader.bytes(shader.data, shader.size)) {
            return fail(error, "a shader runs past the end");
        }
        // The size is tested only after its bytes are skipped, so a shader that is both too large
        // and cut short reports running past the end.
        if (shader.size > k_max_database_shader_size) return fail(error, "a shader of 64 KiB or more");
    }
    if (programs > reader.left() / k_program_head) return fail(error, "the program count runs past the end");
    parsed.programs.resize(programs);
    for (ShaderDatabaseFile::Program& program : parsed.programs) {
        // Programs are read after every shader, so the pair check sees the full shader list.
        if (!parse_program(reader, program, parsed.shaders.size(), error)) return false;
    }
    if (uniforms > reader.left() / k_uniform_head) return fail(error, "the uniform count runs past the end");
    parsed.uniforms.resize(uniforms);
    for (ShaderDatabaseFile::Uniform& uniform : parsed.uniforms) {
        uint32_t length = 0;
        if (!reader.u32(length) || !reader.u32(uniform.type) || !reader.u32(uniform.count) ||
            !reader.name(uniform.name, length)) {
            return fail(error, "a uniform record is cut short or its name is longer than 2047 bytes");
        }
        // The render device takes element counts in 16 bits.
        if (uniform.count > 0xFFFF) return fail(error, "uniform \"" + uniform.name + "\" has more than 65535 elements");
    }
    if (samplers > reader.left() / k_sampler_head) return fail(error, "the sampler count runs past the end");
    parsed.samplers.resize(samplers);
    for (ShaderDatabaseFile::Sampler& sampler : parsed.samplers) {
        uint32_t length = 0;
        if (!reader.u32(length) || !reader.u32(sampler.stage) || !reader.name(sampler.name, length)) {
            return fail(error, "a sampler record is cut short or its name is longer than 2047 bytes");
        }
        // Stages are kept in the upper half of a 32-bit value.
        if (sampler.stage > 0xFFFF) return fail(error, "sampler \"" + sampler.name + "\" has a stage past 65535");
    }
    // Trailing bytes fail the parse, so a wrong size or concatenated data is caught; the message
    // gives the count, for example "3 bytes follow the last record".
    if (reader.left() != 0) return fail(error, std::to_string(reader.left()) + " bytes follow the last record");
    file = std::move(parsed);
    return true;
}

// Writes the records without checking them: names over 2047 bytes, shaders of 0xFFFF bytes or
// more, or pairs past the shader list give bytes the parser refuses.
std::vector<uint8_t> write_shader_database(const ShaderDatabaseFile& file) {
    std::vector<uint8_t> out;
    put_u32(out, file.tag);
    put_u32(out, uint32_t(file.shaders.size()));
    put_u32(out, uint32_t(file.programs.size()));
    put_u32(out, uint32_t(file.uniforms.size()));
    put_u32(out, uint32_t(file.samplers.size()));
    for (const ShaderDatabaseFile::Shader& shader : file.shaders) {
        put_u32(out, shader.size);
        // Copies the bytes each shader points to, so those buffers must still be alive while
        // writing.
        out.insert(out.end(), shader.data, shader.data + shader.size);
    }
    for (const ShaderDatabaseFile::Program& program : file.programs) {
        put_u32(out, uint32_t(program.name.size()));
        put_u32(out, program.first);
        put_u32(out, uint32_t(program.groups.size()));
        put_name(out, program.name);
        for (const ShaderDatabaseFile::Group& group : program.groups) {
            put_u32(out, uint32_t(group.name.size()));
            put_u32(out, uint32_t(group.defines.size()));
            put_name(out, group.name);
            for (const std::string& define : group.defines) {
                put_u32(out, uint32_t(define.size()));
                put_name(out, define);
            }
        }
    }
    for (const ShaderDatabaseFile::Uniform& uniform : file.uniforms) {
        put_u32(out, uint32_t(uniform.name.size()));
        put_u32(out, uniform.type);
        put_u32(out, uniform.count);
        put_name(out, uniform.name);
    }
    for (const ShaderDatabaseFile::Sampler& sampler : file.samplers) {
        put_u32(out, uint32_t(sampler.name.size()));
        put_u32(out, sampler.stage);
        put_name(out, sampler.name);
    }
    return out;
}

}  // namespace ae

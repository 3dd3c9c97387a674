/*
 * Holds a shader database: shader bytecode, programs with their define groups and variants,
 * uniforms and samplers. It is filled from a database file in the engine folder, from the built-in
 * data, or from loose shader files. read_memory appends a parsed file and offsets the file's
 * shader indices by the shaders already held, so several files can fill one database. get_program
 * turns define choices into a variant index, creates that variant's two shaders and its program on
 * the first request, and caches the handle. One mutex guards all the tables, and the destructor
 * also frees any shaders no program took.
 */
#include "engine/rendering/resource-manager/shader_database.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log/log.h"
#include "engine/rendering/resource-manager/builtin_shader_data.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/rendering/resource-manager/shader_database_format.h"

namespace ae {

namespace {

// Release callback of shader bytes handed to the render device.
void free_bytes(void* data, void*) { delete[] static_cast<uint8_t*>(data); }

// An empty file succeeds with no bytes, and the parser then judges them.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Only Vec4, Mat3 and Mat4 are accepted: read_memory skips any other type, and add_uniform refuses
// it.
bool is_uniform_type(uint32_t type) {
    return type == gfx::UniformType::Vec4 || type == gfx::UniformType::Mat3 || type == gfx::UniformType::Mat4;
}

}  // namespace

// Programs are destroyed first, and they destroy the shaders they took. Only the shaders still
// owned here are freed afterwards.
ShaderDatabase::~ShaderDatabase() {
    destroy_tables();
    for (Shader& shader : _shaders) {
        if (!shader.taken) gfx::destroy(shader.handle);
    }
}

bool ShaderDatabase::read_file(const char* name) {
    std::vector<uint8_t> bytes;
    if (!name || !read_whole_file(ResourceManager::get_instance()->get_engine_file_path(name), bytes)) return false;
    return read_memory(bytes.data(), bytes.size(), name);
}

bool ShaderDatabase::read_builtin() {
    const BuiltinShaderData data = builtin_shader_data();
    // The name is used only to label log messages.
    return read_memory(data.data, data.size, "MainShaderDB");
}

bool ShaderDatabase::read_memory(const uint8_t* data, size_t size, const char* source) {
    ShaderDatabaseFile file;
    std::string error;
    if (!parse_shader_database(data, size, file, error)) {
        AE_LOG(LEVEL_ERROR, MODULE_SHADER, "shader database %s refused: %s\n", source ? source : "", error.c_str());
        return false;
    }
    // The file is parsed before the lock is taken and the limit is checked before anything is
    // appended, so a refused file leaves the database unchanged.
    std::lock_guard<std::mutex> lock(_mutex);
    // Indices in the file count from this database's first shader.
    const size_t base = _shaders.size();
    if (base + file.shaders.size() > k_max_database_shaders) {
        AE_LOG(LEVEL_ERROR, MODULE_SHADER, "shader database %s refused: more shaders than 16-bit indices reach\n",
               source ? source : "");
        return false;
    }
    _shaders.reserve(base + file.shaders.size());
    for (const ShaderDatabaseFile::Shader& in : file.shaders) {
        Shader shader;
        // The bytes are copied because `data` belongs to the caller; when called from read_file,
        // they die on return.
        shader.data.reset(new uint8_t[in.size]);
        std::copy(in.data, in.data + in.size, shader.data.get());
        shader.size = uint16_t(in.size);
        _shaders.push_back(std::move(shader));
    }
    _programs.reserve(_programs.size() + file.programs.size());
    for (const ShaderDatabaseFile::Program& in : file.programs) {
        // A program name already present gets this file's groups and variants appended to its
        // entry.
        Program& program = _programs[HashedName(in.name.c_str())];
        for (const ShaderDatabaseFile::Group& group : in.groups) {
            Group kept{HashedName(group.name.c_str()), {}};
            for (const std::string& define : group.defines) kept.defines.emplace_back(define.c_str());
            program.groups.push_back(std::move(kept));
        }
        // Variant v uses shaders base+first+2v (vertex) and base+first+2v+1 (fragment). Example:
        // base 10, first 4 and v 1 give 16 and 17.
        const uint32_t variants = count_variants(in);
        for (uint32_t v = 0; v < variants; ++v) {
            program.handles.emplace_back();
            program.shader_pairs.push_back(uint16_t(base + in.first + 2 * v));
            program.shader_pairs.push_back(uint16_t(base + in.first + 2 * v + 1));
            // Each variant starts uncreated; get_program builds it on first use.
            program.created.push_back(false);
        }
    }
    for (const ShaderDatabaseFile::Uniform& in : file.uniforms) {
        if (!is_uniform_type(in.type)) continue;
        const auto type = gfx::UniformType::Enum(in.type);
        const gfx::UniformHandle handle = gfx::create_uniform(in.name.c_str(), type, uint16_t(in.count));
        if (gfx::is_valid(handle)) _uniforms[HashedName(in.name.c_str())] = ShaderUniform{handle, type, uint16_t(in.count)};
    }
    for (const ShaderDatabaseFile::Sampler& in : file.samplers) {
        const gfx::UniformHandle handle = gfx::create_uniform(in.name.c_str(), gfx::UniformType::Sampler, 1);
        // The stage sits in the high 16 bits and the uniform handle index in the low 16. Example:
        // stage 2 with index 5 gives 0x20005.
        if (gfx::is_valid(handle)) _samplers[HashedName(in.name.c_str())] = in.stage << 16 | handle.idx;
    }
    return true;
}

ShaderVariant ShaderDatabase::select_variant(const HashedName& program, const ShaderDefineChoices& choices) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return select_locked(program, choices);
}

// Groups are read last to first, so the last group varies fastest. Example: group A with 2
// defines, then B with 3; choosing A's second and B's third gives 2*1 + 1*3 = 5. A group with no
// choice, or an unknown define, counts as its first define. An unknown program gives a default
// variant.
ShaderVariant ShaderDatabase::select_locked(const HashedName& name, const ShaderDefineChoices& choices) const {
    const auto found = _programs.find(name);
    if (found == _programs.end()) return {};
    int64_t variant = 0;
    int64_t stride = 1;
    const std::vector<Group>& groups = found->second.groups;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        const auto choice = choices.find(group->name);
        if (choice != choices.end()) {
            const auto at = std::find(group->defines.begin(), group->defines.end(), choice->second);
            if (at != group->defines.end()) variant += (at - group->defines.begin()) * stride;
        }
        // The file's checks bound the variant count by the shader list, so the stride stays small.
        stride *= int64_t(group->defines.size());
    }
    return {name, int32_t(variant)};
}

gfx::ShaderHandle ShaderDatabase::make_shader(uint16_t index) {
    Shader& shader = _shaders[index];
    // A valid handle is reused. Once the bytes have been released, the stored handle is returned
    // and nothing is created again.
    if (gfx::is_valid(shader.handle) || !shader.data) return shader.handle;
    // The device owns the bytes from here on, also when it refuses them.
    uint8_t* bytes = shader.data.release();
    shader.handle = gfx::create_shader(gfx::make_ref(bytes, shader.size, free_bytes));
    return shader.handle;
}

gfx::ProgramHandle ShaderDatabase::get_program(const HashedName& name, const ShaderDefineChoices& choices) {
    std::lock_guard<std::mutex> lock(_mutex);
    const ShaderVariant selected = select_locked(name, choices);
    if (selected.variant < 0) return {};
    Program& program = _programs[name];
    const size_t v = size_t(selected.variant);
    // A program added from files has one handle and no groups, so only variant 0 reaches it.
    if (v >= program.handles.size()) return {};
    if (!program.created[v]) {
        // The flag is set before creation, so a variant the device refuses is not retried; later
        // calls return the stored invalid handle.
        program.created[v] = true;
        const uint16_t vs = program.shader_pairs[2 * v];
        const uint16_t fs = program.shader_pairs[2 * v + 1];
        const gfx::ProgramHandle handle = gfx::create_program(make_shader(vs), make_shader(fs), true);
        if (gfx::is_valid(handle)) {
            // The program took both shaders: the device destroys them with it, and their handle
            // numbers may be given out again, so this database must never touch them.
            for (uint16_t index : {vs, fs}) {
                _shaders[index].taken = true;
                _shaders[index].handle = gfx::ShaderHandle{};
            }
        }
        program.handles[v] = handle;
    }
    return program.handles[v];
}

std::pair<uint16_t, uint16_t> ShaderDatabase::get_shader_pair(const ShaderVariant& selected) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _programs.find(selected.program);
    const size_t v = size_t(selected.variant);
    if (selected.variant < 0 || found == _programs.end() || 2 * v + 1 >= found->second.shader_pairs.size()) {
        // 0xFFFF in both halves marks an unknown program or a variant out of range.
        return {0xFFFF, 0xFFFF};
    }
    return {found->second.shader_pairs[2 * v], found->second.shader_pairs[2 * v + 1]};
}

ShaderUniform ShaderDatabase::find_uniform(const HashedName& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _uniforms.find(name);
    return found == _uniforms.end() ? ShaderUniform{} : found->second;
}

uint32_t ShaderDatabase::find_sampler(const HashedName& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _samplers.find(name);
    // Names with no sampler give k_no_sampler rather than a packed stage and index.
    return found == _samplers.end() ? k_no_sampler : found->second;
}

bool ShaderDatabase::has_programs() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return !_programs.empty();
}

bool ShaderDatabase::add_program_from_files(const char* name, const char* vertex_file, const char* fragment_file) {
    if (!name) return false;
    const gfx::ShaderHandle vertex = load_shader_file(vertex_file);
    const gfx::ShaderHandle fragment = load_shader_file(fragment_file);
    // If either file failed to load, its handle is invalid and the device refuses the program.
    const gfx::ProgramHandle handle = gfx::create_program(vertex, fragment, true);
    if (!gfx::is_valid(handle)) {
        // A refused program leaves its shaders to the caller; nothing else would destroy them.
        gfx::destroy(vertex);
        gfx::destroy(fragment);
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    Program& program = _programs[HashedName(name)];
    program.handles.push_back(handle);
    program.created.push_back(true);
    return true;
}

bool ShaderDatabase::add_uniform(const char* name, gfx::UniformType::Enum type, uint16_t count) {
    if (!name || !is_uniform_type(type)) return false;
    const gfx::UniformHandle handle = gfx::create_uniform(name, type, count);
    if (!gfx::is_valid(handle)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    // The stored count is at least 1, even though the device was asked for `count`.
    auto inserted = _uniforms.emplace(HashedName(name), ShaderUniform{handle, type, std::max<uint16_t>(count, 1)});
    // A second uniform of one name keeps the first entry; the device counted the name twice.
    if (!inserted.second) gfx::destroy(handle);
    return true;
}

bool ShaderDatabase::add_sampler(const char* name, uint16_t stage) {
    if (!name) return false;
    const gfx::UniformHandle handle = gfx::create_uniform(name, gfx::UniformType::Sampler, 1);
    if (!gfx::is_valid(handle)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    auto inserted = _samplers.emplace(HashedName(name), uint32_t(stage) << 16 | handle.idx);
    if (!inserted.second) gfx::destroy(handle);
    return true;
}

void ShaderDatabase::clear_tables() {
    std::lock_guard<std::mutex> lock(_mutex);
    destroy_tables();
}

void ShaderDatabase::destroy_tables() {
    // Each program's handles include invalid ones for variants the device refused.
    for (auto& entry : _programs) {
        for (gfx::ProgramHandle handle : entry.second.handles) gfx::destroy(handle);
    }
    for (auto& entry : _uniforms) gfx::destroy(entry.second.handle);
    // The low 16 bits of a sampler entry are its uniform handle index.
    for (auto& entry : _samplers) gfx::destroy(gfx::UniformHandle{uint16_t(entry.second & 0xFFFF)});
    _programs.clear();
    _uniforms.clear();
    _samplers.clear();
}

gfx::ShaderHandle load_shader_file(const char* name) {
    std::vector<uint8_t> bytes;
    // The name is resolved against the case's resource paths, not the engine folder that read_file
    // uses.
    if (!name || !read_whole_file(ResourceManager::get_instance()->get_resource_path(name), bytes)) return {};
    if (bytes.size() > UINT32_MAX) return {};
    // gfx::copy gives the device its own bytes, so the vector may be freed on return.
    return gfx::create_shader(gfx::copy(bytes.data(), uint32_t(bytes.size())));
}

}  // namespace ae

/*
 * Compiles and links a GL program from a vertex and a fragment source asset, binding attribute
 * locations before the link and collecting active uniform names after it. Construction and reload
 * both create a program name and run _build, which compiles each stage, records the name, size and
 * time, binds attributes, links and reads uniforms. The uniform setters all go through
 * get_uniform_location, which makes the program current and caches lookups by name until reload
 * clears the cache. Descriptors survive reloads; they are checked against the active uniforms only
 * when added.
 */
#include "engine/rendering/direct-gl/shader.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <functional>

#include "engine/base/assets/asset.h"
#include "engine/base/utils/clock.h"
#include "engine/base/utils/file_utils.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"
#include "engine/resource/vertex_format.h"

namespace ae {

namespace {

// Buffer size for a stage's compile log; GL truncates a longer log to fit.
constexpr int k_info_log_size = 1024;

}  // namespace

Shader::Shader(std::shared_ptr<Asset> vertex, std::shared_ptr<Asset> fragment, int vertex_type)
    : _vertex_type(vertex_type), _vertex_source(std::move(vertex)), _fragment_source(std::move(fragment)) {
    // The name exists before _build runs, so a source that is not loaded still leaves a program to
    // delete.
    _program = glCreateProgram();
    _build();
}

Shader::Shader(std::shared_ptr<Asset> vertex, std::shared_ptr<Asset> fragment, std::vector<std::string> attributes)
    : _attribute_list(std::move(attributes)), _vertex_source(std::move(vertex)), _fragment_source(std::move(fragment)) {
    _program = glCreateProgram();
    _build();
}

Shader::~Shader() {
    _available = false;
    if (_program != 0) {
        print_log(LEVEL_INFO, MODULE_SHADER, "glissue, Shader detor %u ", _program);
        _delete_program();
    }
}

// GL keeps a deleted program alive while it is current; nothing draws with it any more, so it is
// made not current first and really goes.
void Shader::_delete_program() {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // GL reports the current program as a signed integer, hence the cast before comparing names.
    if (static_cast<GLuint>(current) == _program) glUseProgram(0);
    glDeleteProgram(_program);
}

void Shader::reload() {
    // Locations and uniform names belong to the old program; the new one may order them otherwise.
    if (_program != 0) _delete_program();
    _locations.clear();
    _active_uniforms.clear();
    // The new name must exist before _build, which attaches stages to it.
    _program = glCreateProgram();
    // Stays false until _build sees both stages compile and the link succeed.
    _available = false;
    _build();
}

void Shader::_build() {
    // An absent or unloaded source returns before anything compiles, leaving the program unlinked
    // and the uniform list empty.
    if (!_vertex_source || !_vertex_source->is_loaded()) return;
    if (!_fragment_source || !_fragment_source->is_loaded()) return;
    // Both stages are compiled even when the first fails, so each stage's errors are logged; the
    // link runs regardless and its result joins the stage results.
    const bool vertex_ok = _compile_stage(_vertex_source->get_data(), 0);
    const bool fragment_ok = _compile_stage(_fragment_source->get_data(), 1);
    _record_info();
    _bind_attributes_and_link();
    _available = vertex_ok && fragment_ok && _link_status;
}

bool Shader::_compile_stage(const char* source, int stage) {
    // Stage 0 is the vertex stage; any other value is the fragment stage.
    const GLuint shader = glCreateShader(stage == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        // Only a stage that compiled is attached; a failed one is left out, so the link that
        // follows fails too.
        glAttachShader(_program, shader);
        print_log(LEVEL_INFO, MODULE_SHADER, "Success compile shader");
    } else {
        char info[k_info_log_size] = {};
        glGetShaderInfoLog(shader, k_info_log_size, nullptr, info);
        // Chooses the asset by stage so the log names the file that failed.
        const std::string path = (stage == 0 ? _vertex_source : _fragment_source)->get_path();
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Failed to compile vertex shader: %s %s\n\n", path.c_str(), info);
    }
    // An attached shader lives on inside the program.
    glDeleteShader(shader);
    return status == GL_TRUE;
}

void Shader::_record_info() {
    std::string base, extension;
    split_file_extension(_vertex_source->get_path(), base, extension);
    _name = base;
    // The id is the hash of the vertex path without its extension; the recorded memory size is the
    // sum of both sources.
    _id = bkdr_hash(_name.c_str());
    _memory_size = static_cast<uint64_t>(_vertex_source->get_size() + _fragment_source->get_size());
    _load_time = current_time_ms();
}

void Shader::_bind_attributes_and_link() {
    // Automatic binding only runs when no attribute list was given; with a list, no location is
    // bound here.
    if (_attribute_list.empty()) {
        // An unknown vertex type gives null and skips the format's attributes, but the uv bindings
        // below still happen.
        if (const VertexFormatInfo* format = get_vertex_format_info(_vertex_type)) {
            for (int i = 0; i < format->attribute_count; ++i) {
                const int attribute = format->attributes[i];
                // Each attribute gets the location equal to its own attribute id, so meshes of any
                // format can enable attributes by id.
                bind_attrib_location(get_vertex_attribute_info(attribute)->name, attribute);
            }
        }
        // Shaders written for a second texture-coordinate input read the mirror of the first.
        bind_attrib_location("uv", ATTRIBUTE_TEXCOORD);
        bind_attrib_location("uv2", ATTRIBUTE_TEXCOORD1);
    }
    // Attribute bindings only take effect at link time, so they must come before it.
    _link_status = _link();
    // Runs even after a failed link, when GL reports no active uniforms.
    _read_active_uniforms();
}

bool Shader::_link() {
    glLinkProgram(_program);
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        print_log(LEVEL_INFO, MODULE_SHADER, "Success link shader");
        return true;
    }
    AE_LOG(LEVEL_ERROR, MODULE_SHADER, "Failed to link shader program\n\n");
    return false;
}

void Shader::_read_active_uniforms() {
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    if (count <= 0) return;
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
    // A zero or negative maximum name length leaves the list empty.
    if (length <= 0) return;
    // One extra byte so the terminator written below always fits, even when a name fills the whole
    // buffer.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, buffer.data());
        buffer[static_cast<size_t>(length)] = '\0';
        std::string name(buffer.data());
        // An array is reported by its first element, bones[0]; it is registered as bones.
        if (length > 3) {
            const size_t bracket = name.rfind('[');
            // E.g. "bones[0]" is cut at its last '[' to "bones"; a name without a bracket is kept
            // whole.
            if (bracket != std::string::npos) name.resize(bracket);
        }
        _active_uniforms.push_back(name);
    }
}

void Shader::use() const { glUseProgram(_program); }

void Shader::unuse() { glUseProgram(0); }

int Shader::get_uniform_location(const std::string& name) {
    // Binding happens on every call, cache hit or not, so the glUniform call that follows targets
    // this program.
    glUseProgram(_program);
    const auto found = _locations.find(name);
    if (found != _locations.end()) return found->second;
    const int location = glGetUniformLocation(_program, name.c_str());
    // A missing name's -1 is cached too, so later lookups of it skip GL.
    _locations.emplace(name, location);
    return location;
}

int Shader::get_attrib_location(const std::string& name) const { return glGetAttribLocation(_program, name.c_str()); }

void Shader::bind_attrib_location(const std::string& name, int index) {
    // Clears any pending error so the check below sees only this call's error.
    glGetError();
    glBindAttribLocation(_program, static_cast<GLuint>(index), name.c_str());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "set_attrib_location is error(%d)! %s\n\n", int(error), name.c_str());
    }
}

// Reads a single int through the pointer.
void Shader::set_int(const std::string& name, const int* value) { glUniform1i(get_uniform_location(name), *value); }

void Shader::set_float(const std::string& name, float value) { glUniform1f(get_uniform_location(name), value); }

void Shader::set_float_array(const std::string& name, int count, const float* values) {
    glUniform1fv(get_uniform_location(name), count, values);
}

void Shader::set_vec2(const std::string& name, const float* values) {
    glUniform2fv(get_uniform_location(name), 1, values);
}

void Shader::set_vec3(const std::string& name, const float* values) {
    glUniform3fv(get_uniform_location(name), 1, values);
}

void Shader::set_vec3_array(const std::string& name, int count, const float* values) {
    glUniform3fv(get_uniform_location(name), count, values);
}

void Shader::set_vec4(const std::string& name, const float* values) {
    glUniform4fv(get_uniform_location(name), 1, values);
}

void Shader::set_vec4_array(const std::string& name, int count, const float* values) {
    glUniform4fv(get_uniform_location(name), count, values);
}

void Shader::set_mat4(const std::string& name, const float* values) {
    glUniformMatrix4fv(get_uniform_location(name), 1, GL_FALSE, values);
}

void Shader::set_mat4_array(const std::string& name, int count, const float* values) {
    glUniformMatrix4fv(get_uniform_location(name), count, GL_FALSE, values);
}

void Shader::set_mat3_array(const std::string& name, int count, const float* values) {
    glUniformMatrix3fv(get_uniform_location(name), count, GL_FALSE, values);
}

void Shader::set_uniform_int_at(int location, int value) { glUniform1i(location, value); }

int Shader::add_uniform_descriptor(const UniformDescriptor& descriptor) {
    // A name the program does not declare, for example one the compiler removed, is refused with
    // 0.
    if (std::find(_active_uniforms.begin(), _active_uniforms.end(), descriptor.name) == _active_uniforms.end()) {
        return 0;
    }
    for (const UniformDescriptor& kept : _descriptors) {
        // The first descriptor registered for a name wins; later ones of the same name are
        // refused.
        if (kept.name == descriptor.name) return 0;
    }
    _descriptors.push_back(descriptor);
    return 1;
}

void Shader::remove_uniform_descriptors(const void* begin, const void* end) {
    // std::less orders any two pointers, where the built-in comparison would not across objects.
    const std::less<const void*> before;
    const auto inside = [&](const UniformDescriptor& descriptor) {
        // Half-open test: a value equal to begin is removed, one equal to end is kept.
        return !before(descriptor.value, begin) && before(descriptor.value, end);
    };
    // Erase-remove keeps the remaining descriptors in their registration order.
    _descriptors.erase(std::remove_if(_descriptors.begin(), _descriptors.end(), inside), _descriptors.end());
}

}  // namespace ae

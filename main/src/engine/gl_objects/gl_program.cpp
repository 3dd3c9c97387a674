/*
 * Compiles and links GLSL ES shader text into a program name held by GLProgram handles, and keeps
 * every live handle in a mutex-guarded list so that copies can share one name. _release_program
 * deletes the GL program only when no other registered handle still holds it. Uniform setters
 * first ask the render context link to make this handle current, then call the matching glUniform
 * function. A one-time probe picks the framebuffer-fetch extension that works on the current
 * driver and exposes its header and colour expression as strings for other shaders.
 */
#include "engine/gl_objects/gl_program.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "engine/gl_objects/render_context_link.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Every live handle in order of construction. Locked, because a handle may be dropped on the IO
// worker while the render worker makes another.
std::mutex g_programs_mutex;
// A function-local static, so the list exists before any handle registers, whatever the order of
// static initialisation.
std::vector<GLProgram*>& registered_programs() {
    static std::vector<GLProgram*> programs;
    return programs;
}

void register_program(GLProgram* program) {
    std::lock_guard<std::mutex> lock(g_programs_mutex);
    registered_programs().push_back(program);
}

// A linear scan over every registered handle; callers must hold g_programs_mutex.
bool another_holds(const GLProgram* self, unsigned program_id) {
    for (GLProgram* program : registered_programs()) {
        if (program != self && program->get_program_id() == program_id) return true;
    }
    return false;
}

// The compiler's or linker's text of a shader or program, without the new line it ends in.
std::string info_log(GLuint object, void (*get_value)(GLuint, GLenum, GLint*),
                     void (*get_log)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint length = 0;
    get_value(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so &text[0] is valid even when the driver reports length 0; the reported
    // length counts the terminating null, which the loop below trims.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    get_log(object, length, nullptr, &text[0]);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// The shader, or 0 after logging the compiler's text.
GLuint compile_shader(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // A shader that fails is deleted here, so callers only have to clean up shaders that did
    // compile.
    if (compiled == GL_TRUE) return shader;
    AE_LOG(LEVEL_ERROR, MODULE_SHADER, "%s shader does not compile: %s\n",
           kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
           info_log(shader, glGetShaderiv, glGetShaderInfoLog).c_str());
    glDeleteShader(shader);
    return 0;
}

bool link_program(GLuint program) {
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A program that fails to link is not deleted here; the caller still owns it.
    if (linked == GL_TRUE) return true;
    AE_LOG(LEVEL_ERROR, MODULE_SHADER, "program does not link: %s\n",
           info_log(program, glGetProgramiv, glGetProgramInfoLog).c_str());
    return false;
}

// The values of _s_fb_fetch_mode; get_fb_fetch_header and get_fb_fetch_color map any other value
// to the empty string.
constexpr int k_fetch_none = 0;
constexpr int k_fetch_ext = 1;
constexpr int k_fetch_arm = 2;

// Whether `fragment` compiles and links with `vertex` already attached to `program`: a program that
// did not link makes glUseProgram raise an error.
bool probe_fragment(GLuint program, const std::string& fragment) {
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = fragment.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glLinkProgram(program);
    glUseProgram(program);
    // The fragment shader is detached and deleted every time, so the same program and vertex
    // shader serve the next candidate.
    glDetachShader(program, shader);
    glDeleteShader(shader);
    // Any GL error raised since the caller drained the queue counts as failure, not only the one
    // from glUseProgram.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

const std::string GLProgram::ext_fb_fetch_header = "#extension GL_EXT_shader_framebuffer_fetch : enable\n";
const std::string GLProgram::ext_fb_fetch_color = "gl_LastFragData[0]";
const std::string GLProgram::arm_fb_fetch_header = "#extension GL_ARM_shader_framebuffer_fetch : enable\n";
const std::string GLProgram::arm_fb_fetch_color = "gl_LastFragColorARM";

bool GLProgram::_s_fb_fetch_probed = false;
int GLProgram::_s_fb_fetch_mode = k_fetch_none;

GLProgram::GLProgram() { register_program(this); }

// Copies the name without compiling; the registry then holds two handles with that id, so neither
// deletes it on its own.
GLProgram::GLProgram(const GLProgram& other) : _program_id(other._program_id) { register_program(this); }

GLProgram& GLProgram::operator=(const GLProgram& other) {
    // Assigning the name already held changes nothing; otherwise the old name is released, and
    // deleted only if unshared, before the other's is taken.
    if (this != &other && _program_id != other._program_id) {
        _release_program();
        _program_id = other._program_id;
    }
    return *this;
}

GLProgram::~GLProgram() {
    {
        // The lock covers only the erase, because _release_program takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(g_programs_mutex);
        auto& programs = registered_programs();
        auto it = std::find(programs.begin(), programs.end(), this);
        if (it != programs.end()) programs.erase(it);
    }
    _release_program();
    // A later program made at this address must not be taken for the one already current.
    if (auto forget = render_context_link().forget_program) forget(this);
}

void GLProgram::_release_program() {
    if (_program_id == k_no_program) return;
    bool shared;
    {
        std::lock_guard<std::mutex> lock(g_programs_mutex);
        // The lock is released before glDeleteProgram, so no GL work runs under the registry lock.
        shared = another_holds(this, _program_id);
    }
    // For example, if handle A and its copy B share name 5, destroying A finds B and keeps 5;
    // destroying B then finds no holder and deletes 5.
    if (!shared) glDeleteProgram(_program_id);
    _program_id = k_no_program;
}

GLProgram* GLProgram::create_by_shader_string(const std::string& vertex, const std::string& fragment) {
    // The constructor registers the handle, so a failed init must go through delete to unregister
    // it.
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    if (!program->_init_with_shader_string(vertex, fragment)) {
        delete program;
        return nullptr;
    }
    return program;
}

bool GLProgram::_init_with_shader_string(const std::string& vertex, const std::string& fragment) {
    // Releasing first means that rebuilding a shared handle leaves the other holders' program
    // intact.
    _release_program();
    GLuint vs = compile_shader(GL_VERTEX_SHADER, vertex);
    if (!vs) return false;
    GLuint fs = compile_shader(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    const bool linked = link_program(program);
    // Attached shaders live until the program goes; the names are not needed any more.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!linked) {
        // The program is stored only on success, so _program_id never names an unlinked program.
        glDeleteProgram(program);
        return false;
    }
    _program_id = program;
    return true;
}

void GLProgram::use() { glUseProgram(_program_id); }

int GLProgram::get_attrib_location(const std::string& name) { return glGetAttribLocation(_program_id, name.c_str()); }

int GLProgram::get_uniform_location(const std::string& name) {
    return glGetUniformLocation(_program_id, name.c_str());
}

void GLProgram::_activate() {
    // Without an activate hook on the render context link, the setter writes to whatever program
    // is current.
    if (auto activate = render_context_link().activate_program) activate(this);
}

// The name is resolved on every call; no location is cached.
template <typename T>
void GLProgram::_set_by_name(const std::string& name, T value) {
    _activate();
    // This calls the location overload, which calls _activate again.
    set_uniform_value(get_uniform_location(name), value);
}

void GLProgram::set_uniform_value(const std::string& name, int value) { _set_by_name(name, value); }
void GLProgram::set_uniform_value(const std::string& name, float value) { _set_by_name(name, value); }
void GLProgram::set_uniform_value(const std::string& name, Vector2 value) { _set_by_name(name, value); }
void GLProgram::set_uniform_value(const std::string& name, Vector3 value) { _set_by_name(name, value); }
void GLProgram::set_uniform_value(const std::string& name, Vector4 value) { _set_by_name(name, value); }
void GLProgram::set_uniform_value(const std::string& name, Matrix3 value) { _set_by_name(name, value); }
void GLProgram::set_uniform_value(const std::string& name, Matrix4 value) { _set_by_name(name, value); }

void GLProgram::set_uniform_value(const std::string& name, int count, int* values, int components) {
    _activate();
    set_uniform_value(get_uniform_location(name), count, values, components);
}

void GLProgram::set_uniform_value(const std::string& name, int count, float* values, int components) {
    _activate();
    set_uniform_value(get_uniform_location(name), count, values, components);
}

void GLProgram::set_uniform_value(int location, int value) {
    _activate();
    glUniform1i(location, value);
}

void GLProgram::set_uniform_value(int location, float value) {
    _activate();
    glUniform1f(location, value);
}

void GLProgram::set_uniform_value(int location, int count, int* values, int components) {
    _activate();
    switch (components) {
        case 1: glUniform1iv(location, count, values); break;
        case 2: glUniform2iv(location, count, values); break;
        case 3: glUniform3iv(location, count, values); break;
        case 4: glUniform4iv(location, count, values); break;
        default: break;
    }
}

void GLProgram::set_uniform_value(int location, int count, float* values, int components) {
    _activate();
    switch (components) {
        case 1: glUniform1fv(location, count, values); break;
        case 2: glUniform2fv(location, count, values); break;
        case 3: glUniform3fv(location, count, values); break;
        case 4: glUniform4fv(location, count, values); break;
        default: break;
    }
}

void GLProgram::set_uniform_value(int location, Vector2 value) {
    _activate();
    glUniform2f(location, value.x, value.y);
}

void GLProgram::set_uniform_value(int location, Vector3 value) {
    _activate();
    glUniform3f(location, value.x, value.y, value.z);
}

void GLProgram::set_uniform_value(int location, Vector4 value) {
    _activate();
    glUniform4f(location, value.x, value.y, value.z, value.w);
}

void GLProgram::set_uniform_value(int location, Matrix3 value) {
    _activate();
    // GL_FALSE passes value.m as stored, without transposing.
    glUniformMatrix3fv(location, 1, GL_FALSE, value.m);
}

void GLProgram::set_uniform_value(int location, Matrix4 value) {
    _activate();
    glUniformMatrix4fv(location, 1, GL_FALSE, value.m);
}

void GLProgram::check_fb_fetch() {
    // Later calls return at once, so the mode reflects the context that was current on the first
    // call.
    if (_s_fb_fetch_probed) return;
    static const std::string vertex =
        "attribute vec4 position; attribute vec4 tex_coord; varying vec2 v_tex_coord; void main() { gl_Position = "
        "position; v_tex_coord = tex_coord.xy; }";
    static const std::string body =
        "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; void main() { "
        "gl_FragColor = ";
    // Both candidates share one body and differ only in the extension line and the
    // last-fragment-colour expression.
    static const std::string ext_fragment = ext_fb_fetch_header + body + ext_fb_fetch_color + "; }";
    static const std::string arm_fragment = arm_fb_fetch_header + body + arm_fb_fetch_color + "; }";

    // An error left by earlier GL work would make a supported extension look unsupported.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The probe must not change what the context's active-program record believes is current.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    GLuint program = glCreateProgram();
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    const char* text = vertex.c_str();
    glShaderSource(vs, 1, &text, nullptr);
    glCompileShader(vs);
    glAttachShader(program, vs);

    const char* message = "using no fb_fetch_header.";
    // EXT is tried first and ARM only when EXT fails, so a driver that supports both uses EXT.
    if (probe_fragment(program, ext_fragment)) {
        _s_fb_fetch_mode = k_fetch_ext;
        message = "using ext_fb_fetch_header.";
    } else if (probe_fragment(program, arm_fragment)) {
        _s_fb_fetch_mode = k_fetch_arm;
        message = "using arm_fb_fetch_header.";
    } else {
        _s_fb_fetch_mode = k_fetch_none;
    }
    print_log(LEVEL_INFO, MODULE_SHADER, "%s", message);

    glDetachShader(program, vs);
    glDeleteShader(vs);
    // The previous program is made current again before glDeleteProgram, so the probe program is
    // not current when deleted and is freed at once.
    glUseProgram(static_cast<GLuint>(previous));
    glDeleteProgram(program);
    _s_fb_fetch_probed = true;
}

// Returns the empty string before check_fb_fetch has run, since the mode starts as k_fetch_none.
const std::string& GLProgram::get_fb_fetch_header() {
    static const std::string none;
    switch (_s_fb_fetch_mode) {
        case k_fetch_ext: return ext_fb_fetch_header;
        case k_fetch_arm: return arm_fb_fetch_header;
        default: return none;
    }
}

// Pairs with get_fb_fetch_header: the expression belongs to the extension that the header enables.
const std::string& GLProgram::get_fb_fetch_color() {
    static const std::string none;
    switch (_s_fb_fetch_mode) {
        case k_fetch_ext: return ext_fb_fetch_color;
        case k_fetch_arm: return arm_fb_fetch_color;
        default: return none;
    }
}

}  // namespace ae

// One linked OpenGL ES program made from a vertex and a fragment shader text, with attribute and
// uniform lookup and typed uniform setters that first make it current on the render context.
// Live programs are registered, so a GL program shared by two handles is deleted with the last one.
#pragma once

#include <string>

#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace ae {

class GLProgram {
public:
    static constexpr unsigned k_no_program = static_cast<unsigned>(-1);

    GLProgram();
    // Shares the other's GL program; both handles are registered.
    GLProgram(const GLProgram& other);
    GLProgram& operator=(const GLProgram& other);
    ~GLProgram();

    // A linked program, or null when allocation, compiling or linking fails (logged with the
    // compiler's or linker's own text).
    static GLProgram* create_by_shader_string(const std::string& vertex, const std::string& fragment);

    void use();
    int get_attrib_location(const std::string& name);
    int get_uniform_location(const std::string& name);
    unsigned get_program_id() const { return _program_id; }

    // By name: a name the program lacks gives location -1, which GL ignores.
    void set_uniform_value(const std::string& name, int value);
    void set_uniform_value(const std::string& name, float value);
    // components 1 to 4 select glUniform1iv ... glUniform4iv; any other count sets nothing.
    void set_uniform_value(const std::string& name, int count, int* values, int components);
    void set_uniform_value(const std::string& name, int count, float* values, int components);
    void set_uniform_value(const std::string& name, Vector2 value);
    void set_uniform_value(const std::string& name, Vector3 value);
    void set_uniform_value(const std::string& name, Vector4 value);
    void set_uniform_value(const std::string& name, Matrix3 value);
    void set_uniform_value(const std::string& name, Matrix4 value);

    void set_uniform_value(int location, int value);
    void set_uniform_value(int location, float value);
    void set_uniform_value(int location, int count, int* values, int components);
    void set_uniform_value(int location, int count, float* values, int components);
    void set_uniform_value(int location, Vector2 value);
    void set_uniform_value(int location, Vector3 value);
    void set_uniform_value(int location, Vector4 value);
    void set_uniform_value(int location, Matrix3 value);
    void set_uniform_value(int location, Matrix4 value);

    // Decides once per process which framebuffer-fetch extension shaders may use (EXT, ARM or
    // none); needs a current GL context.
    static void check_fb_fetch();
    static const std::string& get_fb_fetch_header();
    static const std::string& get_fb_fetch_color();

    static const std::string ext_fb_fetch_header;
    static const std::string ext_fb_fetch_color;
    static const std::string arm_fb_fetch_header;
    static const std::string arm_fb_fetch_color;

    // (Re)builds the GL program; false, logged, when a shader does not compile or the program
    // does not link (the handle then holds no program).
    bool _init_with_shader_string(const std::string& vertex, const std::string& fragment);

private:
    void _activate();
    template <typename T>
    void _set_by_name(const std::string& name, T value);
    // Deletes the GL program unless another registered handle holds it.
    void _release_program();

    unsigned _program_id = k_no_program;

    static bool _s_fb_fetch_probed;
    static int _s_fb_fetch_mode;
};

}  // namespace ae

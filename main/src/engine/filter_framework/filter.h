// Base of every image filter: a target that renders its inputs with its own program into a pooled
// output texture, and a source that hands that output on. Two process-wide registries let the
// filter manager create filters by class name, or by name with vertex and fragment shader texts.
// Everything that touches GL runs on the render thread with the render context current.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/filter_framework/blend_state.h"
#include "engine/filter_framework/source.h"
#include "engine/filter_framework/target.h"
#include "engine/math/matrix4.h"

namespace ae {

class FramebufferObject;
class GLProgram;
class PropertyHelper;
class TextureObject;

class Filter : public Source, public Target {
public:
    using Factory = std::function<Filter*()>;
    using ShaderFactory = std::function<Filter*(const std::string& vertex, const std::string& fragment)>;

    // Makes the texture-coordinate buffer, so the render context must be current.
    Filter();
    ~Filter() override;

    // ---- registries
    // A second registration under a name replaces the first; an empty name or factory is ignored.
    static void _register_filter_class(const std::string& name, const Factory& factory);
    static void _register_filter_class_by_shader(const std::string& name, const ShaderFactory& factory);
    // Null for an unregistered name; otherwise the factory's filter with its type set to the name.
    static Filter* create(const std::string& name);
    static Filter* create(const std::string& name, const std::string& vertex, const std::string& fragment);

    // ---- plain filters of this class; null when no program can be made
    static Filter* create_with_shader_string(const std::string& vertex, const std::string& fragment);
    static Filter* create_with_fragment_shader_string(const std::string& fragment, int input_count);
    static Filter* create_with_shader_file_path(const std::string& vertex_path, const std::string& fragment_path);
    static Filter* create_with_fragment_shader_file_path(const std::string& fragment_path, int input_count);
    // The file's text, each line ending in "\n"; empty when the file cannot be read.
    static std::string get_shader_from_file(std::string path);

    // ---- initialisation
    bool init_with_shader_string(const std::string& vertex, const std::string& fragment);
    // Sets the input count and pairs the fragment text with the vertex shader for that many inputs.
    virtual bool init_with_fragment_shader_string(const std::string& fragment, int input_count);
    bool init_with_shader_file_path(const std::string& vertex_path, const std::string& fragment_path);
    bool init_with_fragment_shader_file_path(const std::string& fragment_path, int input_count);

    // ---- frame
    void update(long long pts) override;
    // True when the first input's rotation exchanges width and height.
    virtual bool need_swap_width_height();
    virtual void prepare_framebuffer();
    virtual void prepare_textures();
    virtual void prepare_vertices();
    virtual void draw();
    void on_updated() override;
    virtual void set_is_enable(int value);

    // ---- blending
    // Blends at once in the current context; nothing is stored and no draw undoes it.
    bool set_blend_func(int src_code, int dst_code);
    // Stores the factors; every later draw blends with them while "is_blend_enable" is non-zero and
    // puts the previous blend state back afterwards.
    bool set_blend_func_separate(int src_rgb_code, int dst_rgb_code, int src_alpha_code, int dst_alpha_code);

    void generate_tex_coord_buffers();
    void release_tex_coord_buffers();

    void set_mvp_matrix(const float* m);

    // ---- properties, forwarded to the property helper
    // T is one of the helper's ten value types: int, float, float*, unsigned char*, std::string,
    // Vector2, Vector3, Vector4, Matrix3, Matrix4. The callback does not take part in deduction,
    // so a lambda or nullptr is accepted as it is.
    template <typename T>
    bool register_property(const std::string& name, T value, const std::string& comment,
                           std::function<void(typename std::common_type<T>::type&)> callback);
    // The sane values of a numeric property, stated where it is registered (PropertyHelper).
    bool set_property_range(const std::string& name, double min, double max);
    bool register_property_texture(const std::string& name, std::string& value, const std::string& comment,
                                   std::function<void(TextureObject*&)> callback);
    bool register_property_matrix(const std::string& name, std::string& handle_text, const std::string& comment,
                                  std::function<void(float*&)> callback);
    bool set_property_texture(const std::string& name, std::string handle_text);
    bool set_property_texture_handle(const std::string& name, std::string handle_text);
    bool set_property_float_data_handle(const std::string& name, std::string handle_text);
    bool set_property_matrix(const std::string& name, std::string handle_text);

    PropertyHelper* get_property_helper() const { return _property_helper; }
    GLProgram* get_program() const { return _program; }
    const std::string& get_filter_type() const { return _filter_type; }
    void set_filter_type(const std::string& type) { _filter_type = type; }
    const std::string& get_filter_name() const { return _filter_name; }
    void set_filter_name(const std::string& name) { _filter_name = name; }
    bool is_enable() const { return _is_enable; }

protected:
    // The vertex shader for the current input count.
    std::string _get_vertex_shader_string() const;
    int _get_texure_coord_index(const RotationMode& mode) const { return rotation_row(mode); }

    int _mvp_matrix_location = -1;
    Matrix4 _mvp_matrix;
    std::string _filter_type;
    std::string _filter_name;
    GLProgram* _program = nullptr;
    int _position_location = -1;
    PropertyHelper* _property_helper;
    // Set by a subclass before it initialises, exactly when the GPU offers framebuffer fetch.
    bool _is_fb_fetch = false;
    float _clear_color[4] = {0, 0, 0, 0};
    FramebufferObject* _framebuffer = nullptr;  // held only inside update
    bool _is_enable = true;
    unsigned _tex_coord_buffer = static_cast<unsigned>(-1);
    bool _use_blend_func = false;
    unsigned char _is_blend_enable = 0;
    unsigned _blend_factors[4] = {0x0302, 0x0303, 0x0302, 0x0303};
    BlendFunction _saved_blend_function;

    static std::map<std::string, Factory> _filter_factories;
    static std::mutex _filter_factories_lock;
    static std::map<std::string, ShaderFactory> _filter_factories_by_shader;
    static std::mutex _filter_factories_by_shader_lock;

    // A pooled texture of the output size for `input`: its size times the texture scale, turned
    // when the first input's rotation turns, replaced by a set output size. Counts 1, for the caller.
    TextureObject* _fetch_output_texture(const TextureObject* input);

private:
    void _register_base_properties();
    const InputTextureObjectInfo* _first_input() const;
    void _finish_frame(long long pts);
    // Logs, once, that the filter was never initialised or its program did not build.
    void _report_missing_program();

    bool _missing_program_reported = false;
};

}  // namespace ae

/*
 * Implements the filter base. Two mutex-guarded registries map names to factories, and static
 * create functions build plain filters from shader texts or files, releasing any that fail to
 * initialise. Initialisation builds the program, first rewriting the first input's reads for
 * framebuffer fetch when asked. It then looks up the position attribute and the mvp_matrix
 * uniform, registers the base properties and makes the program active in the render context.
 * Property calls go to the property helper, and the template is instantiated here for ten value
 * types.
 */
#include "engine/filter_framework/filter.h"

#include <GLES2/gl2.h>

#include <fstream>

#include "engine/context/context.h"
#include "engine/filter_framework/copy_shaders.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/log/str_format.h"

namespace ae {

// Each registry has its own mutex; both are filled only through register_factory and read only
// through create_from.
std::map<std::string, Filter::Factory> Filter::_filter_factories;
std::mutex Filter::_filter_factories_lock;
std::map<std::string, Filter::ShaderFactory> Filter::_filter_factories_by_shader;
std::mutex Filter::_filter_factories_by_shader_lock;

namespace {

// The multi-input vertex shader is built from these pieces in this order: the head, one
// declaration per extra input, the opening of main, one assignment per extra input, and then a
// closing brace.
const char* const kMultiInputHead =
    "    attribute vec4 position;\n    attribute vec4 tex_coord;\n    uniform lowp mat4 mvp_matrix;\n"
    "    varying vec2 v_tex_coord;\n    ";
const char* const kMultiInputDeclaration =
    "                                 attribute vec4 tex_coord%d;\n"
    "                                 varying vec2 v_tex_coord%d;\n"
    "                                 ";
const char* const kMultiInputMain =
    "    void main()\n    {\n    gl_Position = mvp_matrix * position;\n    v_tex_coord = tex_coord.xy;\n    ";
const char* const kMultiInputAssignment = "v_tex_coord%d = tex_coord%d.xy;\n";

template <typename Registry, typename Function>
void register_factory(std::mutex& lock, Registry& registry, const std::string& name, const Function& factory) {
    // An empty name or an empty std::function is dropped silently; otherwise the newest factory
    // under a name wins.
    if (name.empty() || !factory) return;
    std::lock_guard<std::mutex> guard(lock);
    registry[name] = factory;
}

template <typename Registry, typename... Args>
Filter* create_from(std::mutex& lock, Registry& registry, const std::string& name, const Args&... args) {
    // The factory is copied out under the lock, so its registry entry can be replaced while this
    // call runs without affecting it.
    typename Registry::mapped_type factory;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto entry = registry.find(name);
        if (entry == registry.end()) return nullptr;
        factory = entry->second;
    }
    // Called outside the lock, so a factory may itself register or create filters.
    return factory(args...);
}

// Replaces every read of the first input's texture at the fragment's own coordinate:
// "texture2D(color_map," then any number of blanks, then "v_tex_coord)".
std::string replace_color_map_reads(const std::string& text, const std::string& replacement) {
    static const std::string kHead = "texture2D(color_map,";
    static const std::string kTail = "v_tex_coord)";
    std::string out;
    size_t from = 0;
    // Text up to each match is copied first. When spaces and then the tail follow the head, the
    // whole read is replaced; otherwise only the head is copied and the search resumes after it.
    // Only spaces count as blanks. For example, "texture2D(color_map,  v_tex_coord)" becomes the
    // replacement, while "texture2D(color_map, uv)" is kept as it is.
    for (size_t head = text.find(kHead); head != std::string::npos; head = text.find(kHead, from)) {
        size_t tail = head + kHead.size();
        while (tail < text.size() && text[tail] == ' ') ++tail;
        out.append(text, from, head - from);
        if (text.compare(tail, kTail.size(), kTail) == 0) {
            out += replacement;
            from = tail + kTail.size();
        } else {
            out += kHead;
            from = head + kHead.size();
        }
    }
    // This is the text after the last match, or the whole text when nothing matched.
    out.append(text, from, std::string::npos);
    return out;
}

// Deletes the half-made filter when its initialisation fails.
Filter* keep_if(Filter* filter, bool initialised) {
    if (initialised) return filter;
    filter->release();
    return nullptr;
}

}  // namespace

Filter::Filter() : Target(1), _property_helper(new PropertyHelper()) { generate_tex_coord_buffers(); }

// Targets are detached first; the helper is deleted before the program it was given through
// set_program.
Filter::~Filter() {
    remove_all_targets();
    delete _property_helper;
    _property_helper = nullptr;
    delete _program;
    _program = nullptr;
    release_tex_coord_buffers();
}

// ---- registries

void Filter::_register_filter_class(const std::string& name, const Factory& factory) {
    register_factory(_filter_factories_lock, _filter_factories, name, factory);
}

void Filter::_register_filter_class_by_shader(const std::string& name, const ShaderFactory& factory) {
    register_factory(_filter_factories_by_shader_lock, _filter_factories_by_shader, name, factory);
}

// Only filters made through a registry get a type here; filters from create_with_* keep an empty
// type until set_filter_type is called.
Filter* Filter::create(const std::string& name) {
    Filter* filter = create_from(_filter_factories_lock, _filter_factories, name);
    if (filter) filter->_filter_type = name;
    return filter;
}

Filter* Filter::create(const std::string& name, const std::string& vertex, const std::string& fragment) {
    Filter* filter = create_from(_filter_factories_by_shader_lock, _filter_factories_by_shader, name, vertex, fragment);
    if (filter) filter->_filter_type = name;
    return filter;
}

// ---- plain filters

Filter* Filter::create_with_shader_string(const std::string& vertex, const std::string& fragment) {
    auto* filter = new Filter();
    return keep_if(filter, filter->init_with_shader_string(vertex, fragment));
}

Filter* Filter::create_with_fragment_shader_string(const std::string& fragment, int input_count) {
    auto* filter = new Filter();
    return keep_if(filter, filter->init_with_fragment_shader_string(fragment, input_count));
}

// If either file is unreadable or empty, null is returned before any filter or GL object is made.
Filter* Filter::create_with_shader_file_path(const std::string& vertex_path, const std::string& fragment_path) {
    const std::string vertex = get_shader_from_file(vertex_path);
    const std::string fragment = get_shader_from_file(fragment_path);
    if (vertex.empty() || fragment.empty()) return nullptr;
    return create_with_shader_string(vertex, fragment);
}

Filter* Filter::create_with_fragment_shader_file_path(const std::string& fragment_path, int input_count) {
    const std::string fragment = get_shader_from_file(fragment_path);
    if (fragment.empty()) return nullptr;
    return create_with_fragment_shader_string(fragment, input_count);
}

// An empty file also gives an empty string, which every caller treats as a failure.
std::string Filter::get_shader_from_file(std::string path) {
    if (path.empty()) return "";
    std::ifstream file(path);
    if (!file.is_open()) return "";
    std::string text;
    std::string line;
    // getline strips each '\n', including from a last line that lacks one; every line is rejoined
    // with '\n', so a file with CRLF endings keeps its '\r' characters.
    while (std::getline(file, line)) {
        text += line;
        text += "\n";
    }
    return text;
}

// ---- initialisation

bool Filter::init_with_shader_string(const std::string& vertex, const std::string& fragment) {
    std::string fragment_text = fragment;
    // _is_fb_fetch is read only here, so it has to be set before this call. The fetch header is
    // prepended, and each plain first-input read becomes the fetch colour expression.
    if (_is_fb_fetch) {
        // The first input is read from the framebuffer itself instead of from its texture unit.
        fragment_text = GLProgram::get_fb_fetch_header() +
                        replace_color_map_reads(fragment, GLProgram::get_fb_fetch_color());
    }
    // A second initialisation keeps only the newest program.
    delete _program;
    _program = GLProgram::create_by_shader_string(vertex, fragment_text);
    // The helper is given the new pointer even when it is null, so it never keeps the program
    // deleted just above.
    _property_helper->set_program(_program);
    // On failure, the filter holds no program, and neither the locations are looked up nor the
    // base properties registered.
    if (!_program) return false;
    _position_location = _program->get_attrib_location("position");
    _mvp_matrix_location = _program->get_uniform_location("mvp_matrix");
    _register_base_properties();
    // The program is made active through the render context instance, which has to exist by the
    // time a filter initialises.
    Context::get_instance()->set_active_shader_program(_program);
    // A shader without a "position" attribute gives -1 and leaves the vertex arrays untouched.
    if (_position_location != -1) glEnableVertexAttribArray(_position_location);
    return true;
}

void Filter::_register_base_properties() {
    // The matrix property starts from the current _mvp_matrix values.
    register_property("mvp_matrix", _mvp_matrix.m, "The matrix of the Vertices", [this](float*& m) { set_mvp_matrix(m); });
    // The scale properties multiply into _texture_scale rather than replace it: setting
    // tex_scale_x to 2 twice makes the x scale four times its starting value.
    register_property("tex_scale_x", 1.0f, "The scale of output texture",
                      [this](float& x) { _texture_scale[0] = x * _texture_scale[0]; });
    register_property("tex_scale_y", 1.0f, "The scale of output texture",
                      [this](float& y) { _texture_scale[1] = y * _texture_scale[1]; });
    // Each size property changes one side and passes the current value of the other side from
    // _width or _height.
    register_property("output_width", 0, "The width of output texture",
                      [this](int& width) { on_size_changed(width, _height); });
    register_property("output_height", 0, "The height of output texture",
                      [this](int& height) { on_size_changed(_width, height); });
    // Any non-zero value enables the filter.
    register_property("is_enable", 1, "enable this filter or not", [this](int& value) { set_is_enable(value); });
    // Only the low byte is kept: 256 becomes 0 and turns blending off, while 257 becomes 1.
    register_property("is_blend_enable", 1, "enable this filter blend or not",
                      [this](int& value) { _is_blend_enable = static_cast<unsigned char>(value & 0xff); });
}

bool Filter::init_with_fragment_shader_string(const std::string& fragment, int input_count) {
    // The count is stored first, because _get_vertex_shader_string reads it to build the matching
    // vertex shader.
    _input_count = input_count;
    return init_with_shader_string(_get_vertex_shader_string(), fragment);
}

bool Filter::init_with_shader_file_path(const std::string& vertex_path, const std::string& fragment_path) {
    const std::string vertex = get_shader_from_file(vertex_path);
    const std::string fragment = get_shader_from_file(fragment_path);
    if (vertex.empty() || fragment.empty()) return false;
    return init_with_shader_string(vertex, fragment);
}

bool Filter::init_with_fragment_shader_file_path(const std::string& fragment_path, int input_count) {
    const std::string fragment = get_shader_from_file(fragment_path);
    if (fragment.empty()) return false;
    return init_with_fragment_shader_string(fragment, input_count);
}

std::string Filter::_get_vertex_shader_string() const {
    // Counts of 1, 0 and below all use the single-input copy shader.
    if (_input_count <= 1) return copy_vertex_shader();
    std::string text = kMultiInputHead;
    // With input_count 3, this declares tex_coord1 and tex_coord2 with their v_tex_coord varyings,
    // and main later sets v_tex_coord1 = tex_coord1.xy and v_tex_coord2 = tex_coord2.xy.
    for (int i = 1; i < _input_count; ++i) text += str_format(kMultiInputDeclaration, i, i);
    text += kMultiInputMain;
    for (int j = 1; j < _input_count; ++j) text += str_format(kMultiInputAssignment, j, j);
    text += "}\n";
    return text;
}

// ---- properties

template <typename T>
bool Filter::register_property(const std::string& name, T value, const std::string& comment,
                               std::function<void(typename std::common_type<T>::type&)> callback) {
    return _property_helper->register_property(name, value, comment, std::move(callback));
}

// These explicit instantiations exist because register_property is defined in this file; other
// files can use only these ten types.
template bool Filter::register_property<int>(const std::string&, int, const std::string&, std::function<void(int&)>);
template bool Filter::register_property<float>(const std::string&, float, const std::string&,
                                               std::function<void(float&)>);
template bool Filter::register_property<float*>(const std::string&, float*, const std::string&,
                                                std::function<void(float*&)>);
template bool Filter::register_property<unsigned char*>(const std::string&, unsigned char*, const std::string&,
                                                        std::function<void(unsigned char*&)>);
template bool Filter::register_property<std::string>(const std::string&, std::string, const std::string&,
                                                     std::function<void(std::string&)>);
template bool Filter::register_property<Vector2>(const std::string&, Vector2, const std::string&,
                                                 std::function<void(Vector2&)>);
template bool Filter::register_property<Vector3>(const std::string&, Vector3, const std::string&,
                                                 std::function<void(Vector3&)>);
template bool Filter::register_property<Vector4>(const std::string&, Vector4, const std::string&,
                                                 std::function<void(Vector4&)>);
template bool Filter::register_property<Matrix3>(const std::string&, Matrix3, const std::string&,
                                                 std::function<void(Matrix3&)>);
template bool Filter::register_property<Matrix4>(const std::string&, Matrix4, const std::string&,
                                                 std::function<void(Matrix4&)>);

// Both bounds are passed to the helper as one pair; what the range does is up to the helper.
bool Filter::set_property_range(const std::string& name, double min, double max) {
    return _property_helper->set_property_range(name, {min, max});
}

bool Filter::register_property_texture(const std::string& name, std::string& value, const std::string& comment,
                                       std::function<void(TextureObject*&)> callback) {
    return _property_helper->register_property_texture(name, value, comment, std::move(callback));
}

bool Filter::register_property_matrix(const std::string& name, std::string& handle_text, const std::string& comment,
                                      std::function<void(float*&)> callback) {
    return _property_helper->register_property_matrix(name, handle_text, comment, std::move(callback));
}

bool Filter::set_property_texture(const std::string& name, std::string handle_text) {
    return _property_helper->set_property_texture(name, handle_text);
}

bool Filter::set_property_texture_handle(const std::string& name, std::string handle_text) {
    return _property_helper->set_property_texture_handle(name, handle_text);
}

bool Filter::set_property_float_data_handle(const std::string& name, std::string handle_text) {
    return _property_helper->set_property_float_data_handle(name, handle_text);
}

bool Filter::set_property_matrix(const std::string& name, std::string handle_text) {
    return _property_helper->set_property_matrix(name, handle_text);
}

void Filter::set_mvp_matrix(const float* m) {
    // A null pointer can arrive through the "mvp_matrix" property; it leaves the matrix as it is.
    if (m) _mvp_matrix.set(m);
}

void Filter::set_is_enable(int value) { _is_enable = value != 0; }

}  // namespace ae

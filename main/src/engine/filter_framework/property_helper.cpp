/*
 * Stores a filter's properties in one map per value type and looks a name up across all of them,
 * so each name belongs to one type. Registration fixes a property's type, comment and uniform
 * location. Setters check name, type and optional range before storing the value and calling the
 * change callback, while getters copy the value out. Per frame, handle_attribute binds the custom
 * vertex attributes and update_all_properties uploads uniforms, decodes ".png" string paths into
 * owned textures and binds them with the texture properties. geometry_is_drawable validates the
 * counts set through set_property_attribute and set_property_indices.
 */
#include "engine/filter_framework/property_helper.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/context/context.h"
#include "engine/filter_framework/handle_registry.h"
#include "engine/filter_framework/image_decoder.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"
#include "engine/log/str_format.h"

namespace ae {

namespace {

// Marks _index_buffer as not yet generated; it equals the header's initial value, so a helper that
// never got indices skips glDeleteBuffers.
constexpr unsigned kNoBuffer = static_cast<unsigned>(-1);

}  // namespace

// One map per record type; a name lives in at most one of them.
template <> std::map<std::string, PropertyHelper::IntProperty>& PropertyHelper::_map() { return _int_properties; }
template <> std::map<std::string, PropertyHelper::FloatProperty>& PropertyHelper::_map() { return _float_properties; }
template <> std::map<std::string, PropertyHelper::Vector2Property>& PropertyHelper::_map() { return _vector2_properties; }
template <> std::map<std::string, PropertyHelper::Vector3Property>& PropertyHelper::_map() { return _vector3_properties; }
template <> std::map<std::string, PropertyHelper::Vector4Property>& PropertyHelper::_map() { return _vector4_properties; }
template <> std::map<std::string, PropertyHelper::Matrix3Property>& PropertyHelper::_map() { return _matrix3_properties; }
template <> std::map<std::string, PropertyHelper::Matrix4Property>& PropertyHelper::_map() { return _matrix4_properties; }
template <> std::map<std::string, PropertyHelper::FloatArrayProperty>& PropertyHelper::_map() { return _float_array_properties; }
template <> std::map<std::string, PropertyHelper::ByteArrayProperty>& PropertyHelper::_map() { return _byte_array_properties; }
template <> std::map<std::string, PropertyHelper::StringProperty>& PropertyHelper::_map() { return _string_properties; }
template <> std::map<std::string, PropertyHelper::TextureProperty>& PropertyHelper::_map() { return _texture_properties; }

// Deletes GL buffers, so it must run with the filter's GL context current; decoded image textures
// and texture-property textures are both released here.
PropertyHelper::~PropertyHelper() {
    for (auto& entry : _image_textures) {
        if (entry.second) entry.second->release(false);
    }
    _image_textures.clear();
    if (_index_buffer != kNoBuffer) glDeleteBuffers(1, &_index_buffer);
    _index_buffer = kNoBuffer;
    std::free(_indices);
    _indices = nullptr;
    for (auto& entry : _attribute_properties) {
        std::free(entry.second.data);
        glDeleteBuffers(1, &entry.second.buffer);
    }
    _attribute_properties.clear();
    for (auto& entry : _texture_properties) {
        if (entry.second.value) entry.second.value->release(true);
    }
    _index_count = 0;
    _vertex_count = 0;
    _is_indexed = false;
    _has_attributes = false;
}

// Searches the maps in a fixed order and stops at the first hit; attribute properties are not
// searched, so an attribute may share a name with a property.
Property* PropertyHelper::_get_property(const std::string& name) {
    Property* found = nullptr;
    auto look = [&](auto& map) {
        if (found) return;
        auto entry = map.find(name);
        if (entry != map.end()) found = &entry->second;
    };
    look(_int_properties);
    look(_float_properties);
    look(_vector2_properties);
    look(_vector3_properties);
    look(_vector4_properties);
    look(_matrix3_properties);
    look(_matrix4_properties);
    look(_float_array_properties);
    look(_byte_array_properties);
    look(_string_properties);
    look(_texture_properties);
    return found;
}

// ---- registration

template <typename Record>
bool PropertyHelper::_register(const std::string& name, Record record, const char* type_name,
                               const std::string& comment) {
    // A name taken in any map is refused, so registering "gain" as a float after it exists as an
    // int returns false.
    if (_get_property(name)) return false;
    record.type = type_name;
    record.comment = comment;
    // The location is fixed here: a property registered before set_program keeps -1, and
    // update_all_properties never uploads it.
    record.location = _program ? _program->get_uniform_location(name) : -1;
    _map<Record>().emplace(name, std::move(record));
    return true;
}

// Defines one register_property overload per value type, tagging the record with its type name.
#define AE_REGISTER_VALUE(T, Record, type_name)                                                        \
    bool PropertyHelper::register_property(const std::string& name, T value, const std::string& comment, \
                                           std::function<void(T&)> callback) {                          \
        Record record;                                                                                  \
        record.value = value;                                                                           \
        record.callback = std::move(callback);                                                          \
        return _register(name, std::move(record), type_name, comment);                                  \
    }
AE_REGISTER_VALUE(int, IntProperty, "int")
AE_REGISTER_VALUE(float, FloatProperty, "float")
AE_REGISTER_VALUE(Vector2, Vector2Property, "vector2")
AE_REGISTER_VALUE(Vector3, Vector3Property, "vector3")
AE_REGISTER_VALUE(Vector4, Vector4Property, "vector4")
AE_REGISTER_VALUE(Matrix3, Matrix3Property, "matrix3")
AE_REGISTER_VALUE(Matrix4, Matrix4Property, "matrix4")
AE_REGISTER_VALUE(float*, FloatArrayProperty, "float*")
AE_REGISTER_VALUE(unsigned char*, ByteArrayProperty, "byte*")
#undef AE_REGISTER_VALUE

bool PropertyHelper::register_property(const std::string& name, const std::string& value, const std::string& comment,
                                       std::function<void(std::string&)> callback) {
    StringProperty record;
    record.value = value;
    record.callback = std::move(callback);
    return _register(name, std::move(record), "string", comment);
}

bool PropertyHelper::register_property_texture(const std::string& name, std::string& value, const std::string& comment,
                                               std::function<void(TextureObject*&)> callback) {
    // No texture exists until a setter supplies pixels; the value stays null, so _bind_textures
    // skips it.
    TextureProperty record;
    record.callback = std::move(callback);
    return _register(name, std::move(record), "texture", comment);
}

bool PropertyHelper::register_property_matrix(const std::string& name, std::string& handle_text,
                                              const std::string& comment, std::function<void(float*&)> callback) {
    // Checked before the handle is read, so a taken name fails without touching the registry.
    if (_get_property(name)) return false;
    FloatArrayHandle handle;
    if (!HandleRegistry::read(handle_text, handle)) return false;
    FloatArrayProperty record;
    // The record borrows the handle's floats, and `copy` stays empty, so copied_length reports 0
    // for this pointer.
    record.value = handle.data;
    record.count = handle.count;
    record.callback = std::move(callback);
    return _register(name, std::move(record), "float*", comment);
}

// ---- setting

Property* PropertyHelper::_find_for_set(const std::string& name, const char* type_name) {
    Property* property = _get_property(name);
    if (!property) {
        print_log(LEVEL_WARN, MODULE_SHADER, "PropertyHelper::set_property invalid property %s", name.c_str());
        return nullptr;
    }
    // Type names are compared as strings, so set_property(name, 1.0f) on an "int" property fails
    // here and the log names "int".
    if (property->type != type_name) {
        print_log(LEVEL_WARN, MODULE_SHADER, "PropertyHelper::set_property The property type is expected to be %s",
                  property->type.c_str());
        return nullptr;
    }
    return property;
}

namespace {

// NaN and infinities fail isfinite and are refused; both ends are inclusive, so with [0, 1] the
// value 1.0 passes and 1.0001 does not.
bool admits(const ValueRange& range, double value) {
    return std::isfinite(value) && value >= range.min && value <= range.max;
}

// Only the numeric types carry a range; the others always pass.
template <typename T>
bool within(const ValueRange&, const T&, std::string&) {
    // Overload resolution prefers the exact non-template overloads below for int, float and the
    // vectors, so only matrices, pointers and strings reach this one; `text` is filled only by the
    // numeric overloads and read only by the error line.
    return true;
}
bool within(const ValueRange& range, int value, std::string& text) {
    text = std::to_string(value);
    return admits(range, value);
}
bool within(const ValueRange& range, float value, std::string& text) {
    text = str_format("%g", value);
    return admits(range, value);
}
bool within(const ValueRange& range, const Vector2& value, std::string& text) {
    text = str_format("(%g, %g)", value.x, value.y);
    // Every component must pass: (0.5, 2) against [0, 1] is refused because of y.
    return admits(range, value.x) && admits(range, value.y);
}
bool within(const ValueRange& range, const Vector3& value, std::string& text) {
    text = str_format("(%g, %g, %g)", value.x, value.y, value.z);
    return admits(range, value.x) && admits(range, value.y) && admits(range, value.z);
}
bool within(const ValueRange& range, const Vector4& value, std::string& text) {
    text = str_format("(%g, %g, %g, %g)", value.x, value.y, value.z, value.w);
    return admits(range, value.x) && admits(range, value.y) && admits(range, value.z) && admits(range, value.w);
}

}  // namespace

bool PropertyHelper::set_property_range(const std::string& name, ValueRange range) {
    Property* property = _get_property(name);
    static const char* const k_numeric[] = {"int", "float", "vector2", "vector3", "vector4"};
    // Only these five types take a range, matching the within overloads that actually check one;
    // std::find compares each C string with the type by content.
    if (!property || std::find(std::begin(k_numeric), std::end(k_numeric), property->type) == std::end(k_numeric)) {
        return false;
    }
    // Replaces any earlier range; the value already stored is not re-checked against it.
    property->range = range;
    return true;
}

template <typename Record, typename T>
bool PropertyHelper::_set(const std::string& name, T& value, const char* type_name) {
    auto* record = static_cast<Record*>(_find_for_set(name, type_name));
    if (!record) return false;
    std::string text;
    // A refused value leaves the record untouched and the callback uncalled.
    if (record->range && !within(*record->range, value, text)) {
        print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "property %s: %s refused, outside [%g, %g]\n", name.c_str(),
                  text.c_str(), record->range->min, record->range->max);
        return false;
    }
    record->value = value;
    // The callback gets the setter's own `value` and not the record, so changing its argument does
    // not change the stored value.
    if (record->callback) record->callback(value);
    return true;
}

#define AE_SET_VALUE(T, Record, type_name) \
    bool PropertyHelper::set_property(const std::string& name, T value) { return _set<Record>(name, value, type_name); }
AE_SET_VALUE(int, IntProperty, "int")
AE_SET_VALUE(float, FloatProperty, "float")
AE_SET_VALUE(Vector2, Vector2Property, "vector2")
AE_SET_VALUE(Vector3, Vector3Property, "vector3")
AE_SET_VALUE(Vector4, Vector4Property, "vector4")
AE_SET_VALUE(Matrix3, Matrix3Property, "matrix3")
AE_SET_VALUE(Matrix4, Matrix4Property, "matrix4")
AE_SET_VALUE(float*, FloatArrayProperty, "float*")
AE_SET_VALUE(unsigned char*, ByteArrayProperty, "byte*")
AE_SET_VALUE(std::string&, StringProperty, "string")
#undef AE_SET_VALUE

template <typename Record, typename T>
bool PropertyHelper::_set_copy(const std::string& name, const T* data, int count, const char* type_name) {
    // A count of 0 with null data passes and gives an empty copy; no range is checked on arrays.
    if (count < 0 || (count > 0 && !data)) return false;
    auto* record = static_cast<Record*>(_find_for_set(name, type_name));
    if (!record) return false;
    // assign may reallocate, so a pointer handed to an earlier callback may no longer be the
    // copy's address.
    record->copy.assign(data, data + count);
    record->count = count;
    record->value = record->copy.data();
    // A local copy of the pointer, so a callback that reassigns its argument leaves record->value
    // at the copy.
    T* value = record->value;
    if (record->callback) record->callback(value);
    return true;
}

bool PropertyHelper::set_property_array(const std::string& name, const float* data, int count) {
    return _set_copy<FloatArrayProperty>(name, data, count, "float*");
}

bool PropertyHelper::set_property_array(const std::string& name, const unsigned char* data, int count) {
    return _set_copy<ByteArrayProperty>(name, data, count, "byte*");
}

template <typename Record, typename T>
size_t PropertyHelper::_copied_length(const std::string& name, const T* value) {
    // An unknown name yields 0 without a log line.
    auto& records = _map<Record>();
    const auto entry = records.find(name);
    if (entry == records.end()) return 0;
    const auto& copy = entry->second.copy;
    // Identity decides, not content. After set_property_array with 4 floats, the stored pointer
    // gives 4. After set_property with a bare pointer, that pointer gives 0, even though the old
    // copy is still held.
    return !copy.empty() && value == copy.data() ? copy.size() : 0;
}

size_t PropertyHelper::copied_length(const std::string& name, const float* value) {
    return _copied_length<FloatArrayProperty>(name, value);
}

size_t PropertyHelper::copied_length(const std::string& name, const unsigned char* value) {
    return _copied_length<ByteArrayProperty>(name, value);
}

bool PropertyHelper::_set_float_array_handle(const std::string& name, const std::string& handle_text) {
    auto* record = static_cast<FloatArrayProperty*>(_find_for_set(name, "float*"));
    if (!record) return false;
    FloatArrayHandle handle;
    // A failed read returns false silently, leaving value and count as they were.
    if (!HandleRegistry::read(handle_text, handle)) return false;
    // Any earlier copy is kept but no longer pointed at, so copied_length returns 0 for the new
    // pointer.
    record->value = handle.data;
    record->count = handle.count;
    // Unlike _set, the callback gets the record's own pointer by reference, so reassigning it
    // changes the stored value.
    if (record->callback) record->callback(record->value);
    return true;
}

bool PropertyHelper::set_property_matrix(const std::string& name, std::string handle_text) {
    return _set_float_array_handle(name, handle_text);
}

bool PropertyHelper::set_property_float_data_handle(const std::string& name, std::string handle_text) {
    return _set_float_array_handle(name, handle_text);
}

bool PropertyHelper::_set_texture_pixels(const std::string& name, int width, int height, int format,
                                         unsigned char* pixels) {
    Property* record = _find_for_set(name, "texture");
    if (!record) return false;
    // Zero or negative sizes and null pixels log a WARN and keep the current texture.
    if (!pixels || width <= 0 || height <= 0) {
        print_log(LEVEL_WARN, MODULE_SHADER, "PropertyHelper::set_property_texture the vtar hander is null");
        return false;
    }
    update_pixel(record, width, height, get_format_from_type(format), pixels);
    return true;
}

bool PropertyHelper::set_property_texture(const std::string& name, std::string handle_text) {
    // The name and type are checked before the registry is read, so a wrong name fails without
    // reading the handle.
    if (!_find_for_set(name, "texture")) return false;
    ImageHandle image{};
    // A failed read becomes null pixels, so _set_texture_pixels logs and refuses it rather than
    // this call failing silently.
    if (!HandleRegistry::read(handle_text, image)) image.pixels = nullptr;
    return _set_texture_pixels(name, image.width, image.height, image.format, image.pixels);
}

bool PropertyHelper::set_property_texture_handle(const std::string& name, std::string handle_text) {
    // Same path as set_property_texture, reading the handle as an ImageRecord instead of an
    // ImageHandle.
    if (!_find_for_set(name, "texture")) return false;
    ImageRecord image{};
    if (!HandleRegistry::read(handle_text, image)) image.pixels = nullptr;
    return _set_texture_pixels(name, image.width, image.height, image.format, image.pixels);
}

unsigned PropertyHelper::get_format_from_type(int code) {
    // Codes 1, 2 and 3 select alpha, RGBA and luminance-alpha; any other code, 0 and negative ones
    // included, falls back to luminance.
    switch (code) {
        case 1: return GL_ALPHA;
        case 2: return GL_RGBA;
        case 3: return GL_LUMINANCE_ALPHA;
        default: return GL_LUMINANCE;
    }
}

void PropertyHelper::update_pixel(Property* property, int width, int height, unsigned format,
                                  unsigned char* pixels) {
    auto* record = static_cast<TextureProperty*>(property);
    // Linear filtering without mipmaps and clamped wrapping let OpenGL ES 2 sample textures of any
    // size, non-power-of-two ones included.
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    attributes.min_filter = GL_LINEAR;
    attributes.mag_filter = GL_LINEAR;
    attributes.wrap_s = GL_CLAMP_TO_EDGE;
    attributes.wrap_t = GL_CLAMP_TO_EDGE;
    // ES 2 requires the internal format to equal the format, hence the same value for both.
    attributes.internal_format = static_cast<int>(format);
    attributes.format = static_cast<int>(format);
    attributes.type = GL_UNSIGNED_BYTE;
    attributes.target = GL_TEXTURE_2D;
    // The old texture is handed back before the new one is fetched, because a new image may have
    // another size or format.
    if (record->value) {
        record->value->release(true);
        record->value = nullptr;
    }
    record->value = Context::get_instance()->get_texture_pool()->fetch_object(width, height, &attributes);
    record->width = width;
    record->height = height;
    record->value->upload_pixels(pixels);
    // The callback gets the record's pointer by reference, so it may replace the texture the
    // record holds.
    if (record->callback) record->callback(record->value);
}

// ---- reading

template <typename Record, typename T>
bool PropertyHelper::_get(const std::string& name, T& out, const char* type_name) {
    Property* property = _get_property(name);
    if (!property) return false;
    // A read in another type would reinterpret (or overrun) the record, so it is refused.
    if (property->type != type_name) {
        print_log(LEVEL_WARN, MODULE_SHADER, "PropertyHelper::get_property The property type is expected to be %s",
                  property->type.c_str());
        return false;
    }
    // Copies the value; for "float*" that is only the pointer, with no length.
    out = static_cast<Record*>(property)->value;
    return true;
}

#define AE_GET_VALUE(T, Record, type_name) \
    bool PropertyHelper::get_property(const std::string& name, T& out) { return _get<Record>(name, out, type_name); }
AE_GET_VALUE(int, IntProperty, "int")
AE_GET_VALUE(float, FloatProperty, "float")
AE_GET_VALUE(Vector2, Vector2Property, "vector2")
AE_GET_VALUE(Vector3, Vector3Property, "vector3")
AE_GET_VALUE(Vector4, Vector4Property, "vector4")
AE_GET_VALUE(Matrix3, Matrix3Property, "matrix3")
AE_GET_VALUE(Matrix4, Matrix4Property, "matrix4")
AE_GET_VALUE(float*, FloatArrayProperty, "float*")
AE_GET_VALUE(std::string, StringProperty, "string")
#undef AE_GET_VALUE

bool PropertyHelper::has_property(const std::string& name, const std::string& type_name) {
    Property* property = _get_property(name);
    return property && property->type == type_name;
}

bool PropertyHelper::get_property_comment(const std::string& name, std::string& out) {
    Property* property = _get_property(name);
    if (!property) return false;
    // For example, type "float" and comment "blur radius" give "[float] blur radius".
    out = "[" + property->type + "] " + property->comment;
    return true;
}

bool PropertyHelper::get_property_type(const std::string& name, std::string& out) {
    Property* property = _get_property(name);
    if (!property) return false;
    out = property->type;
    return true;
}

// ---- custom geometry

bool PropertyHelper::set_property_attribute(const std::string& name, const AttributeHandle& handle) {
    // Refused before anything changes when the handle is empty or no program is set, since the
    // location comes from the program.
    if (handle.count <= 0 || !handle.data || !_program) return false;
    // Two floats per vertex: 4 vertices make 32 bytes.
    const auto bytes = static_cast<GLsizeiptr>(handle.count) * 2 * sizeof(float);
    auto entry = _attribute_properties.find(name);
    if (entry == _attribute_properties.end()) {
        // Only a new name is looked up, so the location found at the first call is kept even if
        // the program changes later.
        const int location = _program->get_attrib_location(name);
        if (location == -1) {
            print_log(LEVEL_WARN, MODULE_SHADER, "update attribute, the attribute_location is invalid");
            return false;
        }
        // Memory is allocated before the GL buffer is made, so a failed malloc leaves no buffer
        // behind.
        auto* data = static_cast<float*>(std::malloc(bytes));
        if (!data) return false;
        AttributeProperty attribute;
        attribute.name = name;
        attribute.location = location;
        attribute.changed = true;
        attribute.data = data;
        attribute.count = handle.count;
        glGenBuffers(1, &attribute.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, attribute.buffer);
        // The GL buffer only gets its size here; handle_attribute uploads the data before the
        // draw.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        entry = _attribute_properties.emplace(name, attribute).first;
    } else if (entry->second.count != handle.count) {
        // The new array comes first and the old one is freed only on success, so a failed malloc
        // keeps the old data and count.
        auto* data = static_cast<float*>(std::malloc(bytes));
        if (!data) return false;
        std::free(entry->second.data);
        entry->second.data = data;
        glBindBuffer(GL_ARRAY_BUFFER, entry->second.buffer);
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        entry->second.count = handle.count;
    }
    std::memcpy(entry->second.data, handle.data, bytes);
    // Only a call that succeeded may change what the draw reads from the GL buffers.
    _vertex_count = handle.count;
    _geometry_check = GeometryCheck::Pending;
    return true;
}

bool PropertyHelper::set_property_indices(const IndicesHandle& handle) {
    if (handle.count <= 0 || !handle.data || !_program) return false;
    const auto bytes = static_cast<GLsizeiptr>(handle.count) * sizeof(unsigned short);
    // The copy is reallocated only when the count changes; a same-sized set reuses it.
    const bool resized = !_indices || _index_count != handle.count;
    if (resized) {
        auto* indices = static_cast<unsigned short*>(std::malloc(bytes));
        if (!indices) return false;
        std::free(_indices);
        _indices = indices;
    }
    std::memcpy(_indices, handle.data, bytes);
    // GL storage is reallocated when the buffer is new or the size changed, while a same-sized set
    // overwrites it in place; six indices take 12 bytes.
    if (_index_buffer == kNoBuffer || resized) {
        if (_index_buffer == kNoBuffer) glGenBuffers(1, &_index_buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _index_buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, _indices, GL_STATIC_DRAW);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _index_buffer);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, _indices);
    }
    // Leaves no element buffer bound for whatever draws next.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _index_count = handle.count;
    _is_indexed = true;
    _geometry_check = GeometryCheck::Pending;
    return true;
}

bool PropertyHelper::geometry_is_drawable() {
    // Cached until set_property_attribute or set_property_indices marks it Pending again.
    if (_geometry_check == GeometryCheck::Pending) {
        std::string fault;
        for (const auto& entry : _attribute_properties) {
            // The first attribute whose count differs from _vertex_count decides the fault;
            // attributes are checked before indices.
            if (entry.second.count != _vertex_count) {
                fault = str_format("attributes of %d and %d vertices", entry.second.count, _vertex_count);
                break;
            }
        }
        if (fault.empty() && _is_indexed) {
            const unsigned short* begin = _indices;
            const unsigned short* end = begin + _index_count;
            const unsigned short* beyond =
                std::find_if(begin, end, [this](unsigned short index) { return index >= _vertex_count; });
            if (beyond != end) fault = str_format("index %u beyond the %d vertices", *beyond, _vertex_count);
        }
        // With no attributes and no indices nothing can fail, so such geometry counts as drawable.
        _geometry_check = fault.empty() ? GeometryCheck::Drawable : GeometryCheck::Refused;
        if (!fault.empty()) print_log(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "custom geometry not drawn: %s\n", fault.c_str());
    }
    return _geometry_check == GeometryCheck::Drawable;
}

void PropertyHelper::handle_attribute() {
    if (!_program) return;
    for (auto& entry : _attribute_properties) {
        AttributeProperty& attribute = entry.second;
        // A bad attribute stops the loop, so attributes after it in name order stay unbound this
        // frame.
        if (!attribute.data || attribute.location == -1) {
            print_log(LEVEL_WARN, MODULE_SHADER, "update attribute, the coords is null");
            break;
        }
        const auto bytes = static_cast<GLsizeiptr>(attribute.count) * 2 * sizeof(float);
        glBindBuffer(GL_ARRAY_BUFFER, attribute.buffer);
        if (attribute.changed) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, attribute.data);
        // The attribute records the buffer bound at this call, so unbinding right after does not
        // detach it.
        glVertexAttribPointer(attribute.location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(attribute.location);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Set once any attribute exists and never cleared here.
    if (!_attribute_properties.empty()) _has_attributes = true;
}

// ---- upload before the draw

void PropertyHelper::_decode_image_properties() {
    for (auto& entry : _string_properties) {
        const StringProperty& property = entry.second;
        // Only a path without a callback and with a uniform of its name is decoded; ".png"
        // anywhere in the text counts, not only at its end.
        if (property.callback || property.location == -1) continue;
        if (property.value.find(".png") == std::string::npos) continue;
        // Decoded once per name: a later change of the path does not load a new image.
        if (_image_textures.count(entry.first)) continue;
        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* pixels = decode_image_file(property.value, &width, &height, &channels, 4);
        if (!pixels) continue;  // tried again at the next frame
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        // Made outside the texture pool and owned by _image_textures until the destructor releases
        // it.
        auto* texture = new TextureObject(width, height, false, &attributes);
        texture->upload_pixels(pixels);
        free_image_pixels(pixels);
        _image_textures[entry.first] = texture;
    }
}

void PropertyHelper::_bind_textures(int unit) {
    // Each bound texture takes the next unit: with first_texture_unit 2, one image and two
    // textures use units 2, 3 and 4, images first, each group in name order.
    auto bind = [&](TextureObject* texture, int location) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(texture->attributes().target, texture->get_texture());
        _program->set_uniform_value(location, unit);
        ++unit;
    };
    for (auto& entry : _image_textures) {
        if (entry.second) bind(entry.second, _string_properties[entry.first].location);
    }
    for (auto& entry : _texture_properties) {
        const TextureProperty& property = entry.second;
        // Binding is left to the callback for a property that has one; properties with no texture
        // yet or no uniform are skipped as well.
        if (property.callback || !property.value || property.location == -1) continue;
        bind(property.value, property.location);
    }
}

void PropertyHelper::update_all_properties(int first_texture_unit) {
    if (!_program) return;
    // Properties with a callback or without a uniform are skipped; arrays, strings and textures
    // are not uploaded as values here.
    auto upload = [&](auto& map) {
        for (auto& entry : map) {
            if (entry.second.callback || entry.second.location == -1) continue;
            _program->set_uniform_value(entry.second.location, entry.second.value);
        }
    };
    upload(_int_properties);
    upload(_float_properties);
    upload(_vector2_properties);
    upload(_vector3_properties);
    upload(_vector4_properties);
    upload(_matrix3_properties);
    upload(_matrix4_properties);
    // Images are decoded before binding, so a path decoded this frame is bound in the same draw.
    _decode_image_properties();
    _bind_textures(first_texture_unit);
}

}  // namespace ae

// The named, typed and commented properties of one filter. A property whose name is also a
// uniform of the filter's program is uploaded to it before each draw, unless it has a change
// callback, which then takes the value over. Besides values the helper keeps textures (from CPU
// pixels or from ".png" paths held in string properties), custom vertex attributes and indices
// with which a filter draws its own geometry instead of the full-screen quad.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace ae {

class GLProgram;
class TextureObject;

// The values a numeric property takes, both ends included.
struct ValueRange {
    double min = 0.0;
    double max = 0.0;
};

// The part every property record shares.
struct Property {
    std::string type;     // the type name, e.g. "int" or "float*"
    std::string comment;  // given at registration
    // Uniform location of the name in the program set at registration; -1 when there was none.
    int location = -1;
    // Set for values that reach int conversions, sizes, loop counts or draws: a value outside it,
    // in any component, or not finite is refused with a log line and the property keeps its value.
    std::optional<ValueRange> range;
};

template <typename T>
struct ValueProperty : Property {
    T value{};
    std::function<void(T&)> callback;
};

// `count` vertices of two floats each.
struct AttributeHandle {
    float* data = nullptr;
    int count = 0;
};

// `count` 16-bit indices.
struct IndicesHandle {
    unsigned short* data = nullptr;
    int count = 0;
};

class PropertyHelper {
public:
    using IntProperty = ValueProperty<int>;
    using FloatProperty = ValueProperty<float>;
    using Vector2Property = ValueProperty<Vector2>;
    using Vector3Property = ValueProperty<Vector3>;
    using Vector4Property = ValueProperty<Vector4>;
    using Matrix3Property = ValueProperty<Matrix3>;
    using Matrix4Property = ValueProperty<Matrix4>;
    // An array set with its length is copied into `copy` and `value` points there, so the caller
    // may release its memory as soon as the call returns; one set from a handle points at the
    // handle's floats instead.
    struct FloatArrayProperty : ValueProperty<float*> {
        int count = 0;
        std::vector<float> copy;
    };
    struct ByteArrayProperty : ValueProperty<unsigned char*> {
        int count = 0;
        std::vector<unsigned char> copy;
    };
    using StringProperty = ValueProperty<std::string>;
    struct TextureProperty : ValueProperty<TextureObject*> {
        int width = 0;  // of the last pixels set
        int height = 0;
    };
    struct AttributeProperty {
        std::string name;
        int location = -1;
        bool changed = false;  // set when made and never cleared: the data are uploaded before every draw
        float* data = nullptr;  // heap copy of `count` pairs of floats
        int count = 0;
        unsigned buffer = 0;
    };

    PropertyHelper() = default;
    virtual ~PropertyHelper();
    PropertyHelper(const PropertyHelper&) = delete;
    PropertyHelper& operator=(const PropertyHelper&) = delete;

    void set_program(GLProgram* program) { _program = program; }

    // False, without a message, when a property of that name exists whatever its type. The
    // callback is not called here.
    bool register_property(const std::string& name, int value, const std::string& comment,
                           std::function<void(int&)> callback);
    bool register_property(const std::string& name, float value, const std::string& comment,
                           std::function<void(float&)> callback);
    bool register_property(const std::string& name, Vector2 value, const std::string& comment,
                           std::function<void(Vector2&)> callback);
    bool register_property(const std::string& name, Vector3 value, const std::string& comment,
                           std::function<void(Vector3&)> callback);
    bool register_property(const std::string& name, Vector4 value, const std::string& comment,
                           std::function<void(Vector4&)> callback);
    bool register_property(const std::string& name, Matrix3 value, const std::string& comment,
                           std::function<void(Matrix3&)> callback);
    bool register_property(const std::string& name, Matrix4 value, const std::string& comment,
                           std::function<void(Matrix4&)> callback);
    bool register_property(const std::string& name, float* value, const std::string& comment,
                           std::function<void(float*&)> callback);
    bool register_property(const std::string& name, unsigned char* value, const std::string& comment,
                           std::function<void(unsigned char*&)> callback);
    bool register_property(const std::string& name, const std::string& value, const std::string& comment,
                           std::function<void(std::string&)> callback);
    // A "texture" property without a texture; the text is not read.
    bool register_property_texture(const std::string& name, std::string& value, const std::string& comment,
                                   std::function<void(TextureObject*&)> callback);
    // A "float*" property pointing at the floats of a float-array handle.
    bool register_property_matrix(const std::string& name, std::string& handle_text, const std::string& comment,
                                  std::function<void(float*&)> callback);
    bool register_property_float_array_data(const std::string& name, std::string& value,
                                            const std::string& comment) {
        return true;
    }

    // Bounds an int, float or vector property from now on; false for an unknown name or another
    // type. Registration states a property's range with this, beside its setter.
    bool set_property_range(const std::string& name, ValueRange range);

    // False with a WARN line for an unknown name or another type, and with an ERROR line for a
    // value outside the property's range; otherwise stores the value and hands the callback a copy
    // of it.
    bool set_property(const std::string& name, int value);
    bool set_property(const std::string& name, float value);
    bool set_property(const std::string& name, Vector2 value);
    bool set_property(const std::string& name, Vector3 value);
    bool set_property(const std::string& name, Vector4 value);
    bool set_property(const std::string& name, Matrix3 value);
    bool set_property(const std::string& name, Matrix4 value);
    bool set_property(const std::string& name, float* value);
    bool set_property(const std::string& name, unsigned char* value);
    bool set_property(const std::string& name, std::string& value);
    // Copy `count` values (none when 0) into a "float*" or "byte*" property and hand the callback
    // the copy; false for a negative count or missing data.
    bool set_property_array(const std::string& name, const float* data, int count);
    bool set_property_array(const std::string& name, const unsigned char* data, int count);
    // How many values a "float*" or "byte*" callback may read at `value`: the length of the
    // helper's own copy when `value` is that copy, 0 for a bare pointer, which carries no length.
    size_t copied_length(const std::string& name, const float* value);
    size_t copied_length(const std::string& name, const unsigned char* value);
    // Fill a "texture" property from the image named by a handle text (ImageHandle, ImageRecord).
    bool set_property_texture(const std::string& name, std::string handle_text);
    bool set_property_texture_handle(const std::string& name, std::string handle_text);
    // Point a "float*" property at a float-array handle; the two are the same operation.
    bool set_property_matrix(const std::string& name, std::string handle_text);
    bool set_property_float_data_handle(const std::string& name, std::string handle_text);

    // False, leaving `out` untouched, for an unknown name or a property of another type.
    bool get_property(const std::string& name, int& out);
    bool get_property(const std::string& name, float& out);
    bool get_property(const std::string& name, Vector2& out);
    bool get_property(const std::string& name, Vector3& out);
    bool get_property(const std::string& name, Vector4& out);
    bool get_property(const std::string& name, Matrix3& out);
    bool get_property(const std::string& name, Matrix4& out);
    bool get_property(const std::string& name, float*& out);
    bool get_property(const std::string& name, std::string& out);
    Property* get_property(const std::string& name) { return _get_property(name); }

    bool has_property(const std::string& name) { return _get_property(name) != nullptr; }
    bool has_property(const std::string& name, const std::string& type_name);
    // "[<type>] <comment>".
    bool get_property_comment(const std::string& name, std::string& out);
    bool get_property_type(const std::string& name, std::string& out);

    // Custom geometry; counts change only when the call succeeds. The attributes and indices of a
    // shape arrive in separate calls, so they are checked together when drawn.
    bool set_property_attribute(const std::string& name, const AttributeHandle& handle);
    bool set_property_indices(const IndicesHandle& handle);
    // Whether the custom geometry may be drawn: every attribute holds the same number of vertices
    // and every index names one of them; GL would otherwise read past the buffers. A refusal is
    // logged once per change of the geometry.
    bool geometry_is_drawable();

    // Per frame, at the start: uploads and binds the custom attributes.
    void handle_attribute();
    // Per frame, before the draw: uploads the values; textures take the units from
    // `first_texture_unit` on, the units below it staying for the filter's inputs.
    void update_all_properties(int first_texture_unit);
    void update_pixel(Property* property, int width, int height, unsigned format, unsigned char* pixels);
    static unsigned get_format_from_type(int code);

    bool has_attributes() const { return _has_attributes; }
    bool is_indexed() const { return _is_indexed; }
    unsigned get_index_buffer() const { return _index_buffer; }
    int get_index_count() const { return _index_count; }
    int get_vertex_count() const { return _vertex_count; }

    // 0 triangles (a triangle strip without indices), 1 points, 2 lines; set per filter from outside.
    int draw_mode = 0;

private:
    template <typename Record>
    std::map<std::string, Record>& _map();
    template <typename Record>
    bool _register(const std::string& name, Record record, const char* type_name, const std::string& comment);
    template <typename Record, typename T>
    bool _set(const std::string& name, T& value, const char* type_name);
    template <typename Record, typename T>
    bool _set_copy(const std::string& name, const T* data, int count, const char* type_name);
    template <typename Record, typename T>
    size_t _copied_length(const std::string& name, const T* value);
    template <typename Record, typename T>
    bool _get(const std::string& name, T& out, const char* type_name);
    // The record of `type_name` under `name`, or null with the setters' WARN line.
    Property* _find_for_set(const std::string& name, const char* type_name);
    bool _set_float_array_handle(const std::string& name, const std::string& handle_text);
    bool _set_texture_pixels(const std::string& name, int width, int height, int format, unsigned char* pixels);
    void _decode_image_properties();
    void _bind_textures(int unit);
    Property* _get_property(const std::string& name);

    GLProgram* _program = nullptr;
    std::map<std::string, IntProperty> _int_properties;
    std::map<std::string, FloatProperty> _float_properties;
    std::map<std::string, Vector2Property> _vector2_properties;
    std::map<std::string, Vector3Property> _vector3_properties;
    std::map<std::string, Vector4Property> _vector4_properties;
    std::map<std::string, Matrix3Property> _matrix3_properties;
    std::map<std::string, Matrix4Property> _matrix4_properties;
    std::map<std::string, FloatArrayProperty> _float_array_properties;
    std::map<std::string, ByteArrayProperty> _byte_array_properties;
    std::map<std::string, StringProperty> _string_properties;
    std::map<std::string, TextureProperty> _texture_properties;
    std::map<std::string, AttributeProperty> _attribute_properties;
    std::map<std::string, TextureObject*> _image_textures;  // owned
    unsigned _index_buffer = static_cast<unsigned>(-1);
    unsigned short* _indices = nullptr;
    int _index_count = 0;
    bool _is_indexed = false;
    bool _has_attributes = false;
    int _vertex_count = 0;
    enum class GeometryCheck { Pending, Drawable, Refused };
    GeometryCheck _geometry_check = GeometryCheck::Pending;
};

}  // namespace ae

// Filter properties by filter id: registration and writes of every value type, and the statistics
// events that report the user's beauty, colour-lookup and split choices to the platform.
#include <cmath>
#include <functional>

#include "engine/base/math/ar_mat33.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

namespace {

// Below this a float write counts as no change and is not reported.
constexpr float kChangeThreshold = 0.000001f;

// Substring match, so any id containing the text matches, such as "a.SkinFilter.2".
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// 0.5 to 0.5000005 counts as no change. 0.5 to 0.501 counts as a change.
bool changed(float before, float after) { return std::fabs(after - before) >= kChangeThreshold; }

// The file name between the last "/" and the last "." (res/lut/warm.png gives warm); false when
// the value has no folder before the name or no name before the extension.
bool base_name(const std::string& value, std::string& out) {
    // Worked example: in "res/lut/warm.png" the slash is at 7 and the dot at 11, and 11 - 7 = 4
    // passes. substr(8, 3) then gives "warm".
    const size_t slash_at = value.rfind('/');
    const size_t dot_at = value.rfind('.');
    const long long slash = slash_at == std::string::npos ? -1 : static_cast<long long>(slash_at);
    const long long dot = dot_at == std::string::npos ? -1 : static_cast<long long>(dot_at);
    // A slash at 0 ("/warm.png") fails the first test. "lut/.png" (dot one past the slash), a
    // missing dot (-1) and a dot before the slash all fail the second test.
    if (slash < 1 || dot - slash < 2) return false;
    out = value.substr(static_cast<size_t>(slash + 1), static_cast<size_t>(dot - slash - 1));
    return true;
}

// Plain concatenation with no separator added, so the base path and the value must already join
// correctly.
std::string resolved_path(const std::string& value) { return ResourceManager::get_instance()->get_base_path() + value; }

Vector2 convert(const ARVec2& v) { return Vector2(v.x, v.y); }
Vector3 convert(const ARVec3& v) { return Vector3(v.x, v.y, v.z); }
Vector4 convert(const ARVec4& v) { return Vector4(v.x, v.y, v.z, v.w); }
// Matrices keep the engine type's column order, so the shader sees the same matrix; the filter
// type's element-wise constructor would take the components as rows and turn it over.
Matrix3 convert(const ARMat33& m) {
    const float values[9] = {m.x.x, m.x.y, m.x.z, m.y.x, m.y.y, m.y.z, m.z.x, m.z.y, m.z.z};
    return Matrix3(values);
}
Matrix4 convert(const ARMat44& m) {
    const float values[16] = {m.x.x, m.x.y, m.x.z, m.x.w, m.y.x, m.y.y, m.y.z, m.y.w,
                              m.z.x, m.z.y, m.z.z, m.z.w, m.w.x, m.w.y, m.w.z, m.w.w};
    return Matrix4(values);
}

// Both names are matched as substrings of the filter id by contains.
const char* const kGlobalLut = "LUTFilter.globalLutFilter";
const char* const kCaseSplit = "caseSplitFilter";

// A string write on the global colour-lookup filter reports the chosen look by its file's base
// name; any write on a case split filter reports a switch. `lut_any_name` widens the first rule
// to every property name, as path writes name their files under any property.
void report_string_choice(const std::string& filter_id, const std::string& name, const std::string& value,
                          bool lut_any_name) {
    // A colour-lookup id returns here even when base_name fails, so it is never tested against the
    // split rule.
    if (contains(filter_id, kGlobalLut) && (lut_any_name || name == "res_path")) {
        std::string base;
        if (base_name(value, base)) FilterManager::send_filter_statistics("event_filter_switch", base);
        return;
    }
    // Every string write on such a filter reports the same fixed value, whatever the name or
    // value.
    if (contains(filter_id, kCaseSplit)) FilterManager::send_filter_statistics("event_filter_switch", "000000");
}

}  // namespace

// Runs on the render context and waits for it. The pipeline lock is held across both the lookup
// and the job, so the filter cannot be erased mid-job. The lock is recursive, which lets the job
// reach other methods that take it.
bool FilterManager::with_filter_on_render_context(const std::string& filter_id,
                                                  const std::function<bool(Filter*)>& job) {
    bool done = false;
    ContextDispatcher::get_instance()->run_sync(
        [&] {
            std::lock_guard<std::recursive_mutex> lock(_pipeline_lock);
            Filter* filter = get_filter_by_id(filter_id);
            // False when the id does not resolve. Otherwise the job's own result decides.
            done = filter && job(filter);
        },
        CONTEXT_RENDER);
    return done;
}

template <typename T>
bool FilterManager::_register_property(const std::string& filter_id, const std::string& name, T value,
                                       const std::string& comment) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        // No existence check, so the result depends only on the helper's register call.
        return filter->get_property_helper()->register_property(name, value, comment, nullptr);
    });
}

template <typename T>
bool FilterManager::_update_property(const std::string& filter_id, const std::string& name, T value,
                                     const char* type_name) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        PropertyHelper* helper = filter->get_property_helper();
        // The type name must match the registered type, so a float write to an int property
        // returns false without writing.
        return helper->has_property(name, type_name) && helper->set_property(name, value);
    });
}

float FilterManager::_get_property_float(const std::string& filter_id, const std::string& name) {
    // Stays 0 when the filter or property is missing. For example, writing 0 to an unregistered
    // float property compares 0 with 0 and reports nothing.
    float value = 0;
    with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return filter->get_property_helper()->get_property(name, value);
    });
    return value;
}

// ---- registration

bool FilterManager::register_property_int(const std::string& filter_id, const std::string& name, int value,
                                          const std::string& comment) {
    return _register_property(filter_id, name, value, comment);
}

bool FilterManager::register_property_float(const std::string& filter_id, const std::string& name, float value,
                                            const std::string& comment) {
    return _register_property(filter_id, name, value, comment);
}

bool FilterManager::register_property_string(const std::string& filter_id, const std::string& name,
                                             const std::string& value, const std::string& comment) {
    return _register_property(filter_id, name, value, comment);
}

bool FilterManager::register_property_path(const std::string& filter_id, const std::string& name,
                                           const std::string& value, const std::string& comment) {
    return _register_property(filter_id, name, resolved_path(value), comment);
}

bool FilterManager::register_property_vec2(const std::string& filter_id, const std::string& name,
                                           const ARVec2& value, const std::string& comment) {
    return _register_property(filter_id, name, convert(value), comment);
}

bool FilterManager::register_property_vec3(const std::string& filter_id, const std::string& name,
                                           const ARVec3& value, const std::string& comment) {
    return _register_property(filter_id, name, convert(value), comment);
}

bool FilterManager::register_property_vec4(const std::string& filter_id, const std::string& name,
                                           const ARVec4& value, const std::string& comment) {
    return _register_property(filter_id, name, convert(value), comment);
}

bool FilterManager::register_property_mat33(const std::string& filter_id, const std::string& name,
                                            const ARMat33& value, const std::string& comment) {
    return _register_property(filter_id, name, convert(value), comment);
}

bool FilterManager::register_property_mat44(const std::string& filter_id, const std::string& name,
                                            const ARMat44& value, const std::string& comment) {
    return _register_property(filter_id, name, convert(value), comment);
}

bool FilterManager::register_property_float_array(const std::string& filter_id, const std::string& name,
                                                  const float* data, int count, const std::string& comment) {
    // A negative count is refused. A null pointer is allowed only with count 0.
    if (count < 0 || (count > 0 && !data)) return false;
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        PropertyHelper* helper = filter->get_property_helper();
        // The property is first registered as an empty float pointer, then filled. Both steps must
        // succeed for true.
        return helper->register_property(name, static_cast<float*>(nullptr), comment, nullptr) &&
               helper->set_property_array(name, data, count);
    });
}

// ---- writes

bool FilterManager::update_property_int(const std::string& filter_id, const std::string& name, int value) {
    // The event is sent before the write and whatever its result, including when the filter id
    // does not resolve.
    if (contains(filter_id, "SplitFilter") && name == "split_type") {
        send_filter_statistics("event_split_on", std::to_string(value));
    }
    return _update_property(filter_id, name, value, "int");
}

bool FilterManager::update_property_float(const std::string& filter_id, const std::string& name, float value) {
    // The first rule whose filter test holds decides; a face filter's value outside 0..1 is left
    // to the colour-lookup rule.
    if (contains(filter_id, "SkinFilter")) {
        // Each check reads the current value in a separate render-context call made before the
        // write. Every reported float change therefore costs two synchronous trips.
        if ((name == "intensity_white" || name == "intensity_smooth") &&
            changed(_get_property_float(filter_id, name), value)) {
            send_filter_statistics("event_filter_adjust", name);
        }
    } else if (contains(filter_id, "FaceFilter") && value >= 0 && value <= 1) {
        const bool face_shape = name == "naturalFace" || name == "babyFace" || name == "cyberstarFace";
        // A face-shape value is reported whenever it is non-zero, even if unchanged: 0.3 written
        // over 0.3 is still reported, but 0 is not. Other face names are reported only when the
        // value changes.
        if (face_shape ? std::fabs(value) >= kChangeThreshold : changed(_get_property_float(filter_id, name), value)) {
            send_filter_statistics("event_beautify_adjust", name);
        }
    } else if (contains(filter_id, kGlobalLut)) {
        // Only a change of intensity is reported, and the event carries the property name rather
        // than a look name.
        if (name == "intensity" && changed(_get_property_float(filter_id, name), value)) {
            send_filter_statistics("event_filter_switch", name);
        }
    }
    return _update_property(filter_id, name, value, "float");
}

bool FilterManager::update_property_float_array(const std::string& filter_id, const std::string& name,
                                                const float* data, int count) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return filter->get_property_helper()->set_property_array(name, data, count);
    });
}

bool FilterManager::update_property_byte_array(const std::string& filter_id, const std::string& name,
                                               const unsigned char* data, int count) {
    // A new lookup texture is reported under the fixed name "intensity", and this happens before
    // the write is attempted.
    if (contains(filter_id, kGlobalLut) && name == "texture_byte_array") {
        send_filter_statistics("event_filter_switch", "intensity");
    }
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return filter->get_property_helper()->set_property_array(name, data, count);
    });
}

bool FilterManager::update_property_string(const std::string& filter_id, const std::string& name,
                                           const std::string& value) {
    // The report goes out before the write, so it is sent even when the write fails.
    report_string_choice(filter_id, name, value, false);
    return _update_property(filter_id, name, value, "string");
}

bool FilterManager::update_property_path(const std::string& filter_id, const std::string& name,
                                         const std::string& value) {
    // The report reads the file name from the value as given, while the write stores the path
    // resolved against the base path.
    report_string_choice(filter_id, name, value, true);
    return _update_property(filter_id, name, resolved_path(value), "string");
}

bool FilterManager::update_property_vec2(const std::string& filter_id, const std::string& name, const ARVec2& value) {
    // "vector2" must match the type the property was registered with, or the write is refused.
    return _update_property(filter_id, name, convert(value), "vector2");
}

bool FilterManager::update_property_vec3(const std::string& filter_id, const std::string& name, const ARVec3& value) {
    return _update_property(filter_id, name, convert(value), "vector3");
}

bool FilterManager::update_property_vec4(const std::string& filter_id, const std::string& name, const ARVec4& value) {
    return _update_property(filter_id, name, convert(value), "vector4");
}

bool FilterManager::update_property_mat33(const std::string& filter_id, const std::string& name,
                                          const ARMat33& value) {
    // The matrix goes through the column-order convert above before the type check and write.
    return _update_property(filter_id, name, convert(value), "matrix3");
}

bool FilterManager::update_property_mat44(const std::string& filter_id, const std::string& name,
                                          const ARMat44& value) {
    return _update_property(filter_id, name, convert(value), "matrix4");
}

}  // namespace ae

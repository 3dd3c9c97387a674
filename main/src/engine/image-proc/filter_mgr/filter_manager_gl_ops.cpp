// Filter state that lives in GL objects, by filter id: textures and float-data handles, custom
// vertices and indices, the draw mode and the blend function.
#include <string>
#include <vector>

#include "engine/base/bridge/map_data.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// True when the main map holds exactly the keys "0" to "n-1", each of that value kind; a list
// with a gap would leave vertices unset, so it is refused whole.
bool is_numbered_list(const MapData& data, int kind) {
    // The stored size sets which keys are checked, so three vec2 entries under "0", "1" and "5"
    // fail at i = 2 even though each one has the right kind.
    const int count = data.get_size();
    for (int i = 0; i < count; ++i) {
        auto entry = data.values().find(std::to_string(i));
        // A missing key and a key of another kind are both refused, and the first failure ends the
        // check. The log names that entry and the size.
        if (entry == data.values().end() || entry->second.get_type() != kind) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "numbered list of %d entries lacks entry %d of kind %d\n",
                   count, i, kind);
            return false;
        }
    }
    // An empty map passes because the loop never runs. update_property_attribute and
    // update_property_indices refuse an empty map themselves, but update_property_point_mapdata
    // does not.
    return true;
}

// The x and y of entries "0" to "n-1", in that order.
std::vector<float> point_floats(const MapData& data) {
    // Each point adds two floats, so points (1,2) and (3,4) give [1, 2, 3, 4]. This expects
    // is_numbered_list to have passed, so every key from "0" to "n-1" is present.
    std::vector<float> floats;
    for (int i = 0; i < data.get_size(); ++i) {
        const ARVec2 point = data.get_vec2(std::to_string(i));
        floats.push_back(point.x);
        floats.push_back(point.y);
    }
    return floats;
}

// A handle-text write on a property the filter has.
using HandleSetter = bool (PropertyHelper::*)(const std::string&, std::string);

// The setter runs only when the property is already registered. An unknown name gives false and
// writes nothing.
bool set_by_handle(Filter* filter, HandleSetter setter, const std::string& name, const std::string& value) {
    PropertyHelper* helper = filter->get_property_helper();
    return helper->has_property(name) && (helper->*setter)(name, value);
}

}  // namespace

// Registration goes straight to the helper with no existence check. The update paths below require
// the property to exist first.
bool FilterManager::register_property_texture(const std::string& filter_id, const std::string& name,
                                              const std::string& value, const std::string& comment) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        std::string text = value;
        return filter->get_property_helper()->register_property_texture(name, text, comment, nullptr);
    });
}

// Returns false when the filter id is unknown or the property is not registered. Otherwise it
// returns the setter's result.
bool FilterManager::update_property_texture(const std::string& filter_id, const std::string& name,
                                            const std::string& value) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return set_by_handle(filter, &PropertyHelper::set_property_texture, name, value);
    });
}

// Goes the same way as update_property_texture, with only the helper setter changed.
bool FilterManager::update_property_texture_handle(const std::string& filter_id, const std::string& name,
                                                   const std::string& value) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return set_by_handle(filter, &PropertyHelper::set_property_texture_handle, name, value);
    });
}

bool FilterManager::register_property_matrix(const std::string& filter_id, const std::string& name,
                                             const std::string& value, const std::string& comment) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        std::string text = value;
        return filter->get_property_helper()->register_property_matrix(name, text, comment, nullptr);
    });
}

bool FilterManager::update_property_matrix(const std::string& filter_id, const std::string& name,
                                           const std::string& value) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return set_by_handle(filter, &PropertyHelper::set_property_matrix, name, value);
    });
}

// Returns false for an unknown filter id or an unregistered name, as the other handle writes do.
bool FilterManager::update_property_float_data_handle(const std::string& filter_id, const std::string& name,
                                                      const std::string& value) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return set_by_handle(filter, &PropertyHelper::set_property_float_data_handle, name, value);
    });
}

bool FilterManager::update_property_attribute(const std::string& filter_id, const std::string& name,
                                              const MapData& data) {
    // A bad list is refused on the calling thread before any render-context work is done.
    if (data.get_size() == 0 || !is_numbered_list(data, DATA_VEC2)) return false;
    // The floats are built before the synchronous render-context call, and that call finishes
    // before this frame ends. The lambda's reference to the vector therefore stays valid.
    std::vector<float> floats = point_floats(data);
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        // The count passed is the number of points, not the number of floats: three points give a
        // count of 3 over 6 floats.
        return filter->get_property_helper()->set_property_attribute(name, AttributeHandle{floats.data(), data.get_size()});
    });
}

bool FilterManager::update_property_indices(const std::string& filter_id, const MapData& data) {
    if (data.get_size() == 0 || !is_numbered_list(data, DATA_FLOAT)) return false;
    std::vector<unsigned short> indices;
    for (int i = 0; i < data.get_size(); ++i) {
        const float value = *data.get_float(std::to_string(i));
        // The range test also refuses NaN, since both comparisons are false. Values that pass are
        // truncated toward zero: -0.5 becomes 0, 3.7 becomes 3 and 65535.9 becomes 65535.
        if (!(value > -1.0f && value < 65536.0f)) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "index %d of %f does not fit 16 bits\n", i,
                   static_cast<double>(value));
            return false;
        }
        indices.push_back(static_cast<unsigned short>(value));
    }
    // The whole list is checked before any write, so one bad index leaves the filter's indices
    // unchanged.
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return filter->get_property_helper()->set_property_indices(
            IndicesHandle{indices.data(), static_cast<int>(indices.size())});
    });
}

bool FilterManager::update_property_point_mapdata(const std::string& filter_id, const std::string& name,
                                                  const MapData& data) {
    // With no size check, an empty map goes through as a float array of count 0. Points are stored
    // as a plain array of 2n floats, not as an attribute.
    if (!is_numbered_list(data, DATA_VEC2)) return false;
    const std::vector<float> floats = point_floats(data);
    return update_property_float_array(filter_id, name, floats.data(), static_cast<int>(floats.size()));
}

bool FilterManager::update_property_draw_mode(const std::string& filter_id, int mode) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        // Any int is stored unchecked, so this returns true whenever the filter id resolves.
        filter->get_property_helper()->draw_mode = mode;
        return true;
    });
}

bool FilterManager::update_filter_blend_func(const std::string& filter_id, int src, int dst) {
    // Returns the filter's own result, or false when the id does not resolve.
    return with_filter_on_render_context(filter_id,
                                         [&](Filter* filter) { return filter->set_blend_func(src, dst); });
}

bool FilterManager::update_filter_blend_func_separate(const std::string& filter_id, int src_rgb, int dst_rgb,
                                                      int src_alpha, int dst_alpha) {
    return with_filter_on_render_context(filter_id, [&](Filter* filter) {
        return filter->set_blend_func_separate(src_rgb, dst_rgb, src_alpha, dst_alpha);
    });
}

}  // namespace ae

// What the application runtime needs of the filter pipeline: find a filter by instance name, set
// its integer and two-float properties, and list the pipeline's filter names. The filter manager
// installs the access when its pipeline half exists; until then there is no pipeline: nothing is
// found, property writes go nowhere and the name list is empty.
#pragma once

#include <functional>
#include <string>

#include "engine/base/bridge/array_data.h"

namespace ae {

struct FilterPipelineAccess {
    // The filter's id, or a text that has_filter refuses when no filter has that name.
    std::function<std::string(const std::string& name, int flag)> get_filter_id_by_name;
    std::function<bool(const std::string& id)> has_filter;
    std::function<void(const std::string& id, const std::string& property, int value)> update_property_int;
    std::function<void(const std::string& id, const std::string& property, float x, float y)> update_property_vec2;
    std::function<ArrayData()> get_filter_name_list;
};

// Replaces the installed access; an empty record removes it.
void set_filter_pipeline_access(FilterPipelineAccess access);
FilterPipelineAccess get_filter_pipeline_access();

}  // namespace ae

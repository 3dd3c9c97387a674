// A stand-in for the engine stage in the process's filter pipeline: a filter found by the name
// "globalEngineFilter" among the filters created with reuse, with the properties the application
// runtime sets on the engine stage. It writes down every value set, as "key value" texts.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/context/context.h"
#include "engine/filter_framework/copy_shaders.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/log/str_format.h"
#include "engine/math/vector2.h"

namespace ae::test {

class RecordingEngineStage : public Filter {
public:
    // Made on the render context (which must be set up) and handed to the filter manager, which
    // owns it from then on.
    static RecordingEngineStage* install() {
        RecordingEngineStage* stage = nullptr;
        Context::get_instance()->run_sync([&stage] {
            stage = new RecordingEngineStage();
            stage->init_with_fragment_shader_string(copy_fragment_shader(), 1);
            for (const char* key : {"is_only_render_material", "is_enable_blend_engine", "is_disable_blend_camera"}) {
                const std::string name = key;
                stage->register_property(name, 0, "", [stage, name](int& value) {
                    stage->_record(str_format("%s %d", name.c_str(), value));
                });
            }
            stage->register_property("framebuffer_size", Vector2(), "", [stage](Vector2& size) {
                stage->_record(str_format("framebuffer_size %g %g", static_cast<double>(size.x),
                                          static_cast<double>(size.y)));
            });
            stage->set_filter_type("EngineFilter");
            stage->set_filter_name("globalEngineFilter");
        });
        FilterManager::get_instance()->add_filter_to_list(stage, true);
        return stage;
    }

    void set_is_enable(int value) override {
        Filter::set_is_enable(value);
        _record(str_format("is_enable %d", value));
    }

    // What was set since the last call, in order.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string> writes;
        writes.swap(_writes);
        return writes;
    }

private:
    void _record(const std::string& write) {
        std::lock_guard<std::mutex> lock(_mutex);
        _writes.push_back(write);
    }

    std::mutex _mutex;
    std::vector<std::string> _writes;
};

}  // namespace ae::test

// A stand-in for the running engine that the world's tests install: real component factories and
// render queue, a screen size and current scene the test sets, and a record of script calls. The
// fixture puts the previous host back after every test, so a program run whole sees each test
// start from the same state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <capnp/message.h>

#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_settings_message.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/world_host.h"

namespace ae::test {

class WorldTestHost : public WorldHost {
public:
    WorldTestHost() : _traits(create_component_traits_table()) {}
    ~WorldTestHost() override { destroy_component_traits_table(_traits); }

    ComponentTraitsTable get_component_traits() override { return engine_running ? _traits : nullptr; }
    RenderQueue* get_render_queue() override { return engine_running ? &queue : nullptr; }
    int get_screen_width() override { return width; }
    int get_screen_height() override { return height; }
    Scene* get_current_scene() override { return scene; }
    void invoke_script_function(int function_id, int argument) override { calls.emplace_back(function_id, argument); }
    capnp::MallocMessageBuilder* get_render_settings() override { return engine_running ? settings.get() : nullptr; }
    bool get_cull_face() override { return cull_face; }
    PodModelCache* get_pod_model_cache() override { return engine_running ? &models : nullptr; }

    bool engine_running = true;
    int width = 720;
    int height = 1280;
    Scene* scene = nullptr;
    RenderQueue queue;
    std::vector<std::pair<int, int>> calls;
    std::unique_ptr<capnp::MallocMessageBuilder> settings = make_render_settings_message();
    bool cull_face = false;
    PodModelCache models;

private:
    ComponentTraitsTable _traits;
};

// Installs the host for as long as it lives, then puts the previous one back.
class HostInstall {
public:
    explicit HostInstall(WorldHost* host) : _previous(get_world_host()) { set_world_host(host); }
    ~HostInstall() { set_world_host(_previous); }

private:
    WorldHost* _previous;
};

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : _previous(get_world_host()) { set_world_host(&host); }
    ~WorldTest() override { set_world_host(_previous); }

    WorldTestHost host;

private:
    WorldHost* _previous;
};

}  // namespace ae::test

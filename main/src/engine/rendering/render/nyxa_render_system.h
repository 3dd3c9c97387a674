// The render system, first of the chain: sets up the render-device layer, has the shader
// databases loaded on the IO thread, and finishes each 3D frame.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/rendering/render/exe_node.h"

namespace ae {

// A loaded shader database, shared by whoever looks it up. Until the shader-database reader
// exists it stands for a database the resource system reports by name.
using ShaderDatabaseHandle = std::shared_ptr<const std::string>;

class NyxaRenderSystem : public TExeNode<NyxaRenderSystem, SystemType> {
public:
    NyxaRenderSystem();
    ~NyxaRenderSystem() override;

    // Null when no render system exists.
    static NyxaRenderSystem* get_instance();

    void init() override;
    // The layer's frame, then the GL state other renderers expect back.
    void update() override;
    void shutdown() override;

    // Slot 0 is the built-in database, 1 the case's own; the slot is taken modulo 2.
    ShaderDatabaseHandle get_shader_database(int slot) const;
    // Whether the layer could be set up; without it no 3D frame runs.
    bool is_device_ready() const { return _device_ready; }

    int get_width() const { return _width; }
    int get_height() const { return _height; }

private:
    void on_init();
    // The IO thread's job: both databases loaded, then one frame that only makes their objects.
    static void load_databases(NyxaRenderSystem* expected);
    void store_database(int slot, ShaderDatabaseHandle handle);

    // The IO thread stores, the render thread reads every frame.
    mutable std::mutex _databases_mutex;
    ShaderDatabaseHandle _databases[2];
    int _width = 0;
    int _height = 0;
    bool _device_ready = false;
};

}  // namespace ae

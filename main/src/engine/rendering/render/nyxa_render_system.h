// The render system, first of the chain: sets up the render-device layer, has the shader
// databases loaded on the IO thread, and finishes each 3D frame.
#pragma once

#include <mutex>

#include "engine/rendering/render/exe_node.h"
#include "engine/rendering/resource-manager/shader_database.h"

namespace ae {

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
    ShaderDatabaseRef get_shader_database(int slot) const;
    // Whether the layer could be set up; without it no 3D frame runs.
    bool is_device_ready() const { return _device_ready; }

    int get_width() const { return _width; }
    int get_height() const { return _height; }

private:
    void on_init();
    // The IO thread's job: both databases loaded, then one frame that only makes their objects.
    static void load_databases(NyxaRenderSystem* expected);
    void store_database(int slot, ShaderDatabaseRef database);

    // The IO thread stores, the render thread reads every frame.
    mutable std::mutex _databases_mutex;
    ShaderDatabaseRef _databases[2];
    int _width = 0;
    int _height = 0;
    bool _device_ready = false;
};

}  // namespace ae

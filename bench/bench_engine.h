// The 3D engine on the render worker with its shader databases loaded, for benchmarks of the
// renderer; gone with the object.
#pragma once

#include <memory>

#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/rendering/render/nyxa_engine.h"

namespace ae::bench {

class Engine {
public:
    Engine() {
        context = Context::get_instance();
        ready = context->setup(nullptr);
        if (!ready) return;
        ContextDispatcher::get_instance();
        context->run_sync([&] { engine = std::make_unique<NyxaEngine>(64, 64, nullptr, nullptr, 0); });
        ContextDispatcher::flush_instance();
        ready = main_shader_db_loaded();
    }
    ~Engine() {
        context->run_sync([&] { engine.reset(); });
        context->purge();
        ContextDispatcher::release_instance();
        Context::release_instance();
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    template <typename Body>
    void run(Body body) {
        context->run_sync(body);
    }

    Context* context = nullptr;
    std::unique_ptr<NyxaEngine> engine;
    bool ready = false;
};

}  // namespace ae::bench

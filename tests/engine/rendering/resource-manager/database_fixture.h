// The render-device layer on the render worker, with shader databases made and destroyed there,
// and counts of the GL objects the layer holds once queued work has run.
#pragma once

#include <memory>

#include "engine/rendering/gfx/gfx_fixture.h"
#include "engine/rendering/resource-manager/shader_database.h"

namespace ae::test {

class DatabaseTest : public GfxTest {
protected:
    // GL objects of the layer after a frame has run what was queued.
    uint32_t gl_objects() {
        frame();
        return gfx::get_stats().gl_objects;
    }
    // Makes every variant of every program of the given names, runs a frame and gives how many
    // of them GL linked.
    int link_all(ShaderDatabase& database, const std::vector<HashedName>& programs,
                 const std::vector<ShaderDefineChoices>& choices) {
        std::vector<gfx::ProgramHandle> handles;
        for (const HashedName& program : programs) {
            for (const ShaderDefineChoices& choice : choices) handles.push_back(database.get_program(program, choice));
        }
        frame();
        int linked = 0;
        on_gl([&] {
            for (gfx::ProgramHandle handle : handles) linked += gfx::get_internal(handle) != 0;
        });
        return linked;
    }
};

}  // namespace ae::test

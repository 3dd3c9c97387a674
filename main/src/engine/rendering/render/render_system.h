// The direct-GL renderer and the matrices of the current draw. The 3D engine fetches it at set-up
// (making it on first use) and deletes it at teardown, so that no GL name outlives the engine; the
// scene renderer writes a camera's projection and view here and reads them back for its views.
#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>

#include "engine/base/utils/singleton.h"

namespace ae {

// Whatever an off-screen framebuffer draws into; deleted with the framebuffer.
class OffscreenAttachment {
public:
    virtual ~OffscreenAttachment() = default;
};

struct OffscreenFramebuffer {
    static constexpr uint32_t k_none = 0xFFFFFFFFu;

    uint32_t framebuffer = k_none;  // a GL framebuffer name
    std::unique_ptr<OffscreenAttachment> attachment;
};

class RenderSystem : public Singleton<RenderSystem> {
public:
    // Column-major; identity until written. Not cleared between frames.
    glm::mat4 world_matrix{1.0f};
    glm::mat4 projection_matrix{1.0f};
    glm::mat4 view_matrix{1.0f};

    void set_matrices(const glm::mat4& world, const glm::mat4& view, const glm::mat4& projection);

    // Deletes the off-screen framebuffer and its attachment, when there are any, and starts an
    // empty record. Runs on the render thread, whose context made the framebuffer.
    void reset_offscreen_framebuffer();
    // The same deletion, leaving no record.
    void release_offscreen_framebuffer();
    // Null once released.
    OffscreenFramebuffer* get_offscreen_framebuffer() const { return _offscreen.get(); }

private:
    friend class Singleton<RenderSystem>;
    RenderSystem();
    // The shared targets are drawn through this renderer, so they go with it, first.
    ~RenderSystem() override;

    std::unique_ptr<OffscreenFramebuffer> _offscreen;
};

}  // namespace ae

// The transform-feedback step of a morphing mesh: the record one batch of its targets queues each
// frame (program, output, inputs, the weights uniform and its values). The mesh keeps one and
// queues a copy per batch, so that the weights uniform is made once per mesh.
#pragma once

#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/render_queue.h"

namespace ae {

struct NyxaFeedbackPrimitive {
    // Four vectors of the weights uniform: up to 15 targets a batch.
    static constexpr uint16_t k_weight_vectors = 4;

    NyxaFeedbackPrimitive() = default;
    NyxaFeedbackPrimitive(const NyxaFeedbackPrimitive&) = delete;
    NyxaFeedbackPrimitive& operator=(const NyxaFeedbackPrimitive&) = delete;
    ~NyxaFeedbackPrimitive() {
        for (gfx::UniformHandle uniform : record.uniforms) gfx::destroy(uniform);
    }

    FeedbackEntry record;
};

}  // namespace ae

// The render context with the process's filter manager and a recording platform port; the
// manager is released after each test while the context still lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter_framework/filter_fixture.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/rotation_mode.h"
#include "support/recording_port.h"

namespace ae {
class Filter;
class TextureObject;
}  // namespace ae

namespace ae::test {

// One frame of `filter` with `input` at input 0, seen by `sink`; render thread only.
void run_frame(Filter* filter, TextureObject* input, RotationMode rotation, CaptureTarget& sink);

// A fragment shader over `inputs` inputs; its body sets gl_FragColor from c0 (and c1).
std::string fragment_shader(const std::string& body, int inputs = 1);

class PipelineTest : public FilterGLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A texture input source showing `input`, a texture output writing into `output`.
    void make_source_and_output(TextureObject* input, TextureObject* output);

    FilterManager* manager = nullptr;
    RecordingPort port;
};

}  // namespace ae::test

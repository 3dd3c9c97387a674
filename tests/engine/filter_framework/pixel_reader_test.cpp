/*
 * Checks the pixel readers: PixelReadTarget reads each input texture into one of several PixelInfo
 * buffers and hands it to a callback, and BasePixelReader pushes its input through an input filter
 * to its own read target. Recorder copies each delivered buffer's bytes at once, because the same
 * buffers come back on later frames, and its consume flag is what the reader reports as consumed.
 * Expected bytes are position images whose first byte marks the frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/context/context.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/filter_framework/filter.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/gl_objects/texture_object.h"
#include "filter_fixture.h"
#include "support/gl_test_support.h"

namespace {

using ae::BasePixelReader;
using ae::PixelInfo;
using ae::PixelReadTarget;
using ae::TextureObject;
using ae::test::make_texture;
using ae::test::position_image;
using ae::test::RenderContextTest;

const char* const kPassThrough =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";

struct Delivery {
    PixelInfo* buffer;
    long long pts;
    std::vector<uint8_t> bytes;
};

// Its return value decides whether the reader counts the current frame as consumed, as the consume
// toggles below show.
struct Recorder : ae::OnPixelReadFinishCallback {
    bool on_pixel_read_finished(PixelInfo* pixels) override {
        const int length = pixels->get_frame_pixel_len();
        // The bytes are copied now; keeping only the buffer pointer would show a later frame's
        // pixels.
        deliveries.push_back({pixels, pixels->get_frame_time_stamp(),
                              std::vector<uint8_t>(pixels->get_frame_pixel(), pixels->get_frame_pixel() + length)});
        return consume;
    }
    bool consume = true;
    std::vector<Delivery> deliveries;
};

// Every buffer the readers deliver carries this template's name and tag.
PixelInfo* template_info(int width, int height) {
    PixelInfo::Attributes attributes = PixelInfo::_s_default_pixel_attributes;
    attributes.pixel_format = 0;
    auto* info = new PixelInfo(width, height, &attributes);
    info->set_name("capture");
    info->set_tag(7);
    return info;
}

class PixelReaderTest : public RenderContextTest {};

TEST_F(PixelReaderTest, BuffersRotateAndTheCallbackGetsEachFrame) {
    Recorder recorder;
    on_gl([&] {
        PixelInfo* info = template_info(8, 4);
        auto* reader = new PixelReadTarget(info, &recorder, false);
        std::vector<TextureObject*> frames;
        for (int i = 0; i < 4; ++i) {
            std::vector<uint8_t> image = position_image(8, 4);
            // The first byte records the frame index, so each delivery can be matched to its
            // frame.
            image[0] = static_cast<uint8_t>(i);
            frames.push_back(make_texture(8, 4, image));
            reader->set_input_texture_object(frames.back(), ae::ROTATION_NONE, 0);
            reader->update(100 + i);
            // Buffer indices run 0, 1, 2, 0 across the four updates: three buffers in turn.
            EXPECT_EQ(reader->get_buffer_index(), i % 3);
        }
        EXPECT_TRUE(reader->is_current_frame_consumed());
        // A callback that returns false leaves the current frame unconsumed.
        recorder.consume = false;
        reader->set_input_texture_object(frames[0], ae::ROTATION_NONE, 0);
        reader->update(200);
        EXPECT_FALSE(reader->is_current_frame_consumed());
        reader->release();
        info->release(true);
        for (TextureObject* frame : frames) frame->release(true);
    });
    ASSERT_EQ(recorder.deliveries.size(), 5u);
    // The fourth delivery reuses the first buffer, while the first three differ.
    EXPECT_EQ(recorder.deliveries[0].buffer, recorder.deliveries[3].buffer);
    EXPECT_NE(recorder.deliveries[0].buffer, recorder.deliveries[1].buffer);
    EXPECT_NE(recorder.deliveries[1].buffer, recorder.deliveries[2].buffer);
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> image = position_image(8, 4);
        image[0] = static_cast<uint8_t>(i);
        EXPECT_EQ(recorder.deliveries[static_cast<size_t>(i)].pts, 100 + i);
        EXPECT_EQ(recorder.deliveries[static_cast<size_t>(i)].bytes, image) << i;
        EXPECT_EQ(recorder.deliveries[static_cast<size_t>(i)].buffer->get_name(), "capture");
        EXPECT_EQ(recorder.deliveries[static_cast<size_t>(i)].buffer->get_tag(), 7);
    }
}

TEST_F(PixelReaderTest, PackBuffersDeliverThePreviousFrame) {
    Recorder recorder;
    on_gl([&] {
        PixelInfo* info = template_info(4, 4);
        // With the last argument true, each update delivers the frame read at the update before,
        // as the check below shows.
        auto* reader = new PixelReadTarget(info, &recorder, true);
        TextureObject* first = make_texture(4, 4, std::vector<uint8_t>(64, 11));
        TextureObject* second = make_texture(4, 4, std::vector<uint8_t>(64, 22));
        reader->set_input_texture_object(first, ae::ROTATION_NONE, 0);
        reader->update(1);
        reader->set_input_texture_object(second, ae::ROTATION_NONE, 0);
        reader->update(2);
        reader->release();
        info->release(true);
        first->release(true);
        second->release(true);
    });
    ASSERT_EQ(recorder.deliveries.size(), 2u);
    // The second update's delivery holds the first texture's bytes (11), not the second's.
    EXPECT_EQ(recorder.deliveries[1].bytes, std::vector<uint8_t>(64, 11));
}

TEST_F(PixelReaderTest, ReaderPushesThroughItsFilterToTheReadTarget) {
    Recorder recorder;
    bool consumed = false;
    on_gl([&] {
        PixelInfo* info = template_info(8, 8);
        auto* reader = new BasePixelReader(info, &recorder);
        // Width and name come from the template info.
        EXPECT_EQ(reader->get_pixel_width(), 8);
        EXPECT_EQ(reader->get_name(), "capture");
        ae::Filter* filter = ae::Filter::create_with_fragment_shader_string(kPassThrough, 1);
        filter->add_target(reader->get_read_target());
        reader->set_input_filter(filter);
        // The test drops its own reference right after handing the filter over; the delivery below
        // shows the reader still has a working filter.
        filter->release();
        TextureObject* input = make_texture(8, 8, position_image(8, 8));
        reader->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        reader->update(33);
        consumed = reader->is_current_frame_consumed();
        reader->release();
        info->release(true);
        input->release(true);
    });
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_EQ(recorder.deliveries[0].pts, 33);
    EXPECT_EQ(recorder.deliveries[0].bytes, position_image(8, 8));
    EXPECT_TRUE(consumed);
}

TEST_F(PixelReaderTest, ReaderWithoutFiltersReadsNothingButReleasesItsInput) {
    Recorder recorder;
    on_gl([&] {
        PixelInfo* info = template_info(4, 4);
        auto* reader = new BasePixelReader(info, &recorder);
        TextureObject* input = make_texture(4, 4, position_image(4, 4));
        reader->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        // Setting the input takes a reference, 1 to 2; the update gives it back even though
        // nothing is read.
        EXPECT_EQ(input->get_reference_count(), 2);
        reader->update(1);
        EXPECT_EQ(input->get_reference_count(), 1);
        // With no delivery the callback never ran, so the frame is not consumed.
        EXPECT_FALSE(reader->is_current_frame_consumed());
        reader->release();
        info->release(true);
        input->release(true);
    });
    EXPECT_TRUE(recorder.deliveries.empty());
}

}  // namespace

/*
 * Tests the filter manager's pixel readers end to end. Each test feeds a texture input source into
 * a texture output, registers read requests as the platform would, renders frames and checks what
 * the callback receives. Request owns the PixelInfo a reader is made from, and Receiver records
 * each delivered frame under a mutex. The cases cover the byte layout of each format, refused
 * sizes and formats, readers that follow the camera or a named filter across pipeline changes,
 * rotation and matching by tag, and readers that come and go on another thread while frames
 * render.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/context/context.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/pixel_read_target.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/object_pools.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/tex2d_filter.h"
#include "pipeline_fixture.h"
#include "pixel_layout_fixture.h"
#include "support/test_support.h"

namespace {

using ae::BasePixelReader;
using ae::FilterManager;
using ae::PixelInfo;
using ae::TextureObject;
using ae::test::make_texture;

// Keeps what the last delivered frame held.
class Receiver : public ae::OnPixelReadFinishCallback {
public:
    bool on_pixel_read_finished(PixelInfo* pixels) override {
        // The lock guards every field, since the callback and the test's reads can come from
        // different threads.
        std::lock_guard<std::mutex> lock(mutex);
        ++frames;
        // Copies the frame, so the bytes stay readable after the callback returns.
        bytes.assign(pixels->get_frame_pixel(), pixels->get_frame_pixel() + pixels->get_frame_pixel_len());
        tag = pixels->get_tag();
        return true;
    }
    int frame_count() {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }

    std::mutex mutex;
    int frames = 0;
    // Stays -1 until a frame arrives.
    int tag = -1;
    std::vector<uint8_t> bytes;
};

// A request as the platform makes it, on a 2D input texture.
struct Request {
    Request(int width, int height, int format, const std::string& name, int tag = 7, int rotation = 0) {
        PixelInfo::Attributes attributes;
        attributes.pixel_format = format;
        attributes.texture_type = 1;
        attributes.rotation_mode = rotation;
        // The Request owns this PixelInfo; the manager is handed only the pointer.
        info = new PixelInfo(width, height, &attributes);
        info->set_name(name);
        info->set_tag(tag);
    }
    ~Request() { info->release(); }
    // A copy would release the same PixelInfo twice.
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    PixelInfo* info;
};

class PixelReaderManagerTest : public ae::test::PipelineTest {
protected:
    void use_input(int width, int height, const std::vector<uint8_t>& pixels) {
        on_gl([&] {
            // Both textures are the same size, made on the GL thread; the output starts black.
            input = make_texture(width, height, pixels);
            output = make_texture(width, height, std::vector<uint8_t>(pixels.size(), 0));
        });
        make_source_and_output(input, output);
    }
    // The manager is released before the textures it was shown, and the textures are freed on the
    // GL thread before the base TearDown runs.
    void TearDown() override {
        FilterManager::release_instance();
        on_gl([this] {
            if (input) input->release(true);
            if (output) output->release(true);
        });
        PipelineTest::TearDown();
    }

    TextureObject* input = nullptr;
    TextureObject* output = nullptr;
    // Goes up by one per render, so each frame has a new timestamp.
    long long pts = 1;
};

TEST_F(PixelReaderManagerTest, EveryFormatDeliversTheReferenceBytes) {
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    const std::vector<uint8_t> image = ae::test::block_image(kWidth, kHeight);
    use_input(kWidth, kHeight, image);
    // One reader at a time, released at the end of each round, so each frame is read by exactly
    // that reader.
    for (int format : {0, 1, 2, 8, 3, 4, 5, 6}) {
        Receiver receiver;
        // A tag per format shows that the delivered frame came from this request.
        Request request(kWidth, kHeight, format, "camera", 40 + format);
        manager->create_pixel_reader(request.info, &receiver);
        ASSERT_EQ(manager->get_pixel_readers().size(), 1u) << format;
        manager->render(pts++);
        ASSERT_EQ(receiver.frame_count(), 1) << format;
        EXPECT_EQ(receiver.tag, 40 + format);
        SCOPED_TRACE(format);
        // YUV bytes may differ by 2 levels of rounding; channel reorderings must match exactly.
        ae::test::expect_bytes_near(receiver.bytes, ae::test::expected_layout(image, kWidth, kHeight, format),
                                    ae::test::is_yuv_format(format) ? 2 : 0);
        manager->release_pixel_read_target_list(request.info);
        // Releasing by the request's info removes its reader.
        EXPECT_TRUE(manager->get_pixel_readers().empty());
    }
}

TEST_F(PixelReaderManagerTest, PlanarYuvOfAPortraitFrameFillsTheBufferExactly) {
    const std::vector<uint8_t> colour = {200, 40, 90, 255};
    std::vector<uint8_t> image;
    // One colour fills the whole 720 x 1280 frame, so each plane is uniform.
    for (int i = 0; i < 720 * 1280; ++i) image.insert(image.end(), colour.begin(), colour.end());
    use_input(720, 1280, image);
    Receiver receiver;
    Request request(720, 1280, 5, "");
    manager->create_pixel_reader(request.info, &receiver);
    manager->render(pts++);
    ASSERT_EQ(receiver.frame_count(), 1);
    // 720·1280 Y bytes plus two quarter-size chroma planes: 921,600 + 230,400 + 230,400 =
    // 1,382,400.
    ASSERT_EQ(receiver.bytes.size(), 1382400u);
    // The reference for a 2 x 2 block of the same colour gives the three plane values: want[0] is
    // Y, want[4] is U and want[5] is V.
    const std::vector<uint8_t> want = ae::test::expected_layout(
        {colour[0], colour[1], colour[2], 255, colour[0], colour[1], colour[2], 255, colour[0], colour[1], colour[2],
         255, colour[0], colour[1], colour[2], 255},
        2, 2, 5);
    // Y plane, U plane, V plane of one colour: the planes start at 921,600 and 1,152,000.
    const struct {
        size_t begin, end;
        uint8_t value;
    } planes[] = {{0, 921600, want[0]}, {921600, 1152000, want[4]}, {1152000, 1382400, want[5]}};
    for (const auto& plane : planes) {
        // Only every 997th byte is sampled, not all 1.38 million.
        for (size_t i = plane.begin; i < plane.end; i += 997) {
            ASSERT_NEAR(receiver.bytes[i], plane.value, 2) << i;
        }
    }
    BasePixelReader* reader = manager->get_pixel_readers().front();
    on_gl([&] {
        // The packed texture the read covers: a quarter of the width, one and a half the height.
        ae::test::CaptureTarget sink(false);
        reader->get_convert_filter()->add_target(&sink);
        manager->render(pts++);
        reader->get_convert_filter()->remove_target(&sink);
        // 180 texels of 4 bytes carry a 720-byte row, and the 1920 rows are the 1280 luma rows
        // plus 640 rows of chroma; 180·1920·4 = 1,382,400, the size of the delivered buffer.
        EXPECT_EQ(sink.width, 180);
        EXPECT_EQ(sink.height, 1920);
    });
}

TEST_F(PixelReaderManagerTest, SizesThatDoNotPackWholeAndUnknownFormatsMakeNoReader) {
    use_input(8, 8, ae::test::block_image(8, 8));
    const struct {
        int format, width, height;
        bool logged;
    } cases[] = {{2, 6, 4, true}, {8, 10, 2, true}, {3, 8, 3, true}, {4, 4, 5, true}, {5, 8, 6, true},
                 {6, 12, 2, true}, {3, 6, 4, true}, {7, 8, 8, false}, {9, 8, 8, false}, {-1, 8, 8, false}};
    for (const auto& c : cases) {
        // The log is captured per case, so the refusal message is checked for this request alone.
        ae::test::LogCapture log;
        Receiver receiver;
        Request request(c.width, c.height, c.format, "camera");
        manager->create_pixel_reader(request.info, &receiver);
        EXPECT_TRUE(manager->get_pixel_readers().empty()) << c.format << " " << c.width << "x" << c.height;
        // The size cases are refused with the message; formats 7, 9 and -1 are refused without it.
        EXPECT_EQ(log.contains("pixel reader refused"), c.logged) << c.format;
        manager->render(pts++);
        EXPECT_EQ(receiver.frame_count(), 0);
    }
    // Four bytes a pixel pack whole at any size.
    Receiver receiver;
    Request odd(7, 5, 1, "camera");
    manager->create_pixel_reader(odd.info, &receiver);
    manager->render(pts++);
    EXPECT_EQ(receiver.frame_count(), 1);
    // A 7 x 5 BGRA frame is 140 bytes.
    EXPECT_EQ(receiver.bytes.size(), 7u * 5u * 4u);
}

TEST_F(PixelReaderManagerTest, CameraReaderSurvivesAResetAndAReaderWaitsForItsFilter) {
    use_input(8, 8, ae::test::block_image(8, 8));
    Receiver camera_receiver;
    Request camera(8, 8, 0, "camera");
    manager->create_pixel_reader(camera.info, &camera_receiver);
    // The camera reader hangs straight off the input source.
    EXPECT_EQ(manager->get_input_source()->get_targets().at(manager->get_pixel_readers().front()), 1);

    // The id of a filter that is not in the pipeline yet.
    ae::Filter* filter = nullptr;
    on_gl([&] {
        // Made on the GL thread but kept out of the pipeline; its id can be computed before it
        // joins.
        filter = ae::Filter::create_with_fragment_shader_string(
            ae::test::fragment_shader("gl_FragColor = vec4(1.0 - c0.rgb, c0.a);"), 1);
        filter->set_filter_type("Invert");
        filter->set_filter_name("later");
    });
    const std::string id = FilterManager::get_filter_id(filter);
    Receiver late_receiver;
    Request late(8, 8, 0, id);
    manager->create_pixel_reader(late.info, &late_receiver);
    // The reader is kept although its filter is absent, and it receives nothing until the filter
    // joins.
    EXPECT_EQ(manager->get_pixel_readers().size(), 2u);
    manager->render(pts++);
    EXPECT_EQ(camera_receiver.frame_count(), 1);
    EXPECT_EQ(late_receiver.frame_count(), 0);

    manager->reset_pipeline();
    manager->render(pts++);
    // The camera reader survives the reset, and format 0 returns the input exactly.
    EXPECT_EQ(camera_receiver.frame_count(), 2);
    EXPECT_EQ(camera_receiver.bytes, ae::test::block_image(8, 8));

    ASSERT_EQ(manager->add_filter_to_list(filter, false), id);
    ASSERT_TRUE(manager->connect_filter_to_camera(id));
    ASSERT_TRUE(manager->connect_filter_to_output(id));
    // With the filter now between camera and output, this call attaches the waiting reader to it.
    manager->reconnect_pixel_readers();
    // "target" hangs behind whatever feeds the outputs now.
    Receiver output_receiver;
    // An RGB read of whatever now feeds the output, here the inverting filter: 8·8·3 bytes.
    Request output(8, 8, 8, "target");
    manager->create_pixel_reader(output.info, &output_receiver);
    manager->render(pts++);
    const uint8_t inverted_red = static_cast<uint8_t>(255 - ae::test::block_image(8, 8)[0]);
    ASSERT_EQ(late_receiver.frame_count(), 1);
    EXPECT_EQ(late_receiver.bytes[0], inverted_red);
    ASSERT_EQ(output_receiver.frame_count(), 1);
    EXPECT_EQ(output_receiver.bytes.size(), 8u * 8u * 3u);
    EXPECT_EQ(output_receiver.bytes[0], inverted_red);
    // The camera reader keeps reading the raw input alongside the others.
    EXPECT_EQ(camera_receiver.frame_count(), 3);
}

TEST_F(PixelReaderManagerTest, ReadersMatchWhateverTheRotationAndTurnTheImage) {
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    const std::vector<uint8_t> image = ae::test::block_image(kWidth, kHeight);
    use_input(kWidth, kHeight, image);
    Receiver receiver;
    Request request(kWidth, kHeight, 0, "camera", 3, 0);
    manager->create_pixel_reader(request.info, &receiver);
    BasePixelReader* reader = manager->get_pixel_readers().front();

    Request turned(kWidth, kHeight, 0, "camera", 3, 2);
    Request other_tag(kWidth, kHeight, 0, "camera", 4, 0);
    // Matching ignores rotation (2 against 0) but not tag (4 against 3), and a null reader matches
    // nothing.
    EXPECT_TRUE(FilterManager::is_same_pixel_reader(reader, turned.info));
    EXPECT_FALSE(FilterManager::is_same_pixel_reader(reader, other_tag.info));
    EXPECT_FALSE(FilterManager::is_same_pixel_reader(nullptr, turned.info));

    for (ae::RotationMode rotation : {ae::ROTATION_QUARTER, ae::ROTATION_QUARTER_BACK, ae::ROTATION_TRANSPOSE,
                                      ae::ROTATION_TRANSVERSE}) {
        // No reader carries tag 4, so this call must leave the reader's rotation alone.
        manager->set_pixel_reader_rotation_by_pixel_info(other_tag.info, ae::ROTATION_NONE);
        // turned.info has tag 3, so it reaches the reader made from request.
        manager->set_pixel_reader_rotation_by_pixel_info(turned.info, rotation);
        EXPECT_EQ(reader->get_pixel_reader_rotation(), rotation);
        manager->render(pts++);
        // The copy stage's own picture of the turn, at the requested size.
        std::vector<uint8_t> want;
        on_gl([&] {
            ae::Tex2DFilter* copy = ae::Tex2DFilter::create();
            // Output is fixed at the requested 16 x 8 even when the turn swaps the axes, matching
            // the size the reader delivers.
            copy->get_property_helper()->set_property("output_width", kWidth);
            copy->get_property_helper()->set_property("output_height", kHeight);
            TextureObject* texture = make_texture(kWidth, kHeight, image);
            ae::test::CaptureTarget sink;
            ae::test::run_frame(copy, texture, rotation, sink);
            want = sink.pixels;
            texture->release(true);
            copy->release();
        });
        ASSERT_EQ(receiver.bytes.size(), static_cast<size_t>(kWidth * kHeight * 4));
        EXPECT_EQ(receiver.bytes, want) << rotation;
        // Each of the four turns must change the image.
        EXPECT_NE(receiver.bytes, image) << rotation;
    }
    // Without a PixelInfo the rotation goes to every reader; with no rotation, the image comes
    // back unchanged.
    manager->set_pixel_reader_rotation(ae::ROTATION_NONE);
    manager->render(pts++);
    EXPECT_EQ(receiver.bytes, image);

    // other_tag matches no reader, so one reader remains; turned then matches by tag and removes
    // it.
    manager->release_pixel_read_target_list(other_tag.info);
    EXPECT_EQ(manager->get_pixel_readers().size(), 1u);
    manager->release_pixel_read_target_list(turned.info);
    EXPECT_TRUE(manager->get_pixel_readers().empty());
}

TEST_F(PixelReaderManagerTest, ReadersComeAndGoFromAnotherThreadWhileFramesRender) {
    use_input(16, 8, ae::test::block_image(16, 8));
    std::atomic<bool> done{false};
    std::thread readers([&] {
        for (int i = 0; i < 100; ++i) {
            Receiver receiver;
            // Formats cycle through 5, 2 and 0, and each request is tagged with the loop index.
            Request request(16, 8, i % 3 == 0 ? 5 : i % 3 == 1 ? 2 : 0, "camera", i);
            manager->create_pixel_reader(request.info, &receiver);
            // The values 0 to 7 are cast to RotationMode in turn.
            manager->set_pixel_reader_rotation(static_cast<ae::RotationMode>(i % 8));
            // Even rounds release by info, and odd rounds release every reader.
            if (i % 2 == 0) {
                manager->release_pixel_read_target_list(request.info);
            } else {
                manager->release_pixel_read_target_list();
            }
        }
        done = true;
    });
    while (!done) manager->render(pts++);
    readers.join();
    EXPECT_TRUE(manager->get_pixel_readers().empty());
    // The read-back buffers went back to their pool and are reused, not piled up.
    ae::PixelPool* pool = ae::Context::get_instance()->get_pixel_pool();
    // The pool stays bounded over the 100 rounds.
    EXPECT_LE(pool->size(), 3u * 3u);
}

}  // namespace

/*
 * Drives FilterManager end to end on a real render context: a texture input source feeds the
 * camera and output filters that WiredManager wires in, and the last stage draws into window and
 * texture output targets. Each test installs its own manager in SetUp, so calls that go to the
 * process-wide instance reach it. TearDown releases the outputs and the input source before the
 * textures they read from, then restores the previous manager. The checks cover pixel results,
 * output ids and removal, program cleanup on the render context, the algorithm callback, time
 * stamps, snapshot routing and pool growth over many frames.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/context/context.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/filter_framework/target_surface.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/gl_objects/texture_object.h"
#include "host/native_window.h"
#include "filter_fixture.h"
#include "frame_fixture.h"
#include "support/engine_state.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::Filter;
using ae::FilterManager;
using ae::PixelInfo;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::flipped;
using ae::test::make_texture;
using ae::test::position_image;
using ae::test::read_texture;
using ae::test::RenderContextTest;

// Maps each colour channel c to 1 - c and keeps alpha, so an input byte of 30 comes back as 225
// after the 8-bit round trip.
const char* const kInvert =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { vec4 c = texture2D(color_map, v_tex_coord); gl_FragColor = vec4(1.0 - c.rgb, c.a); }";
// The .bgra swizzle exchanges red and blue; green and alpha stay where they are.
const char* const kSwapRedBlue =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord).bgra; }";
// Copies the sampled colour unchanged; used for the stage that feeds the pixel reader's read
// target.
const char* const kPassThrough =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";

// Width and height in pixels of the input and output textures, so each holds 32 * 32 * 4 = 4096
// RGBA bytes.
constexpr int kSize = 32;

// The manager as the engine library's half leaves it once it has wired filters in. It stands in
// for the process's manager while a test runs; the one it replaced comes back after.
class WiredManager : public FilterManager {
public:
    // Makes a fresh manager the instance under the instance lock and keeps the previous one to
    // hand back. Nested installs must be undone in reverse order, since each remembers only the
    // one it replaced.
    static WiredManager* install() {
        auto* manager = new WiredManager();
        std::lock_guard<std::mutex> lock(_instance_lock);
        manager->_replaced = _instance;
        _instance = manager;
        return manager;
    }
    // Restores the remembered instance under the lock before deleting, so the instance never
    // points at a deleted manager.
    static void uninstall(WiredManager* manager) {
        {
            std::lock_guard<std::mutex> lock(_instance_lock);
            _instance = manager->_replaced;
        }
        delete manager;
    }
    // Sets the camera and output filters directly. Tests pass nullptr for both before releasing
    // their filters, so the manager keeps no pointer to a released filter.
    void wire(Filter* camera, Filter* output) {
        _camera_filter = camera;
        _output_filter = output;
    }
    // Returns false when no input source exists, so it can still be asked after the source is
    // destroyed.
    bool input_feeds(ae::Target* target) { return _input_source && _input_source->has_target(target); }

private:
    // The instance that was current at install time; it may be null.
    FilterManager* _replaced = nullptr;
};

// The input image after both filters: inverted, then red and blue exchanged.
std::vector<uint8_t> expected_output(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> out(image.size());
    // Steps one RGBA pixel at a time. For example, a pixel (10, 20, 30, 255) is inverted to (245,
    // 235, 225, 255), then red and blue are swapped to give (225, 235, 245, 255), which is what
    // the indices below produce.
    for (size_t i = 0; i < image.size(); i += 4) {
        out[i + 0] = static_cast<uint8_t>(255 - image[i + 2]);
        out[i + 1] = static_cast<uint8_t>(255 - image[i + 1]);
        out[i + 2] = static_cast<uint8_t>(255 - image[i + 0]);
        out[i + 3] = image[i + 3];
    }
    return out;
}

// GL programs alive in the render context; call on the render thread. A deleted program lives on
// while it is current, so none is left current first.
int live_programs() {
    ae::Context::get_instance()->set_active_shader_program(nullptr);
    int count = 0;
    // Probes each name below 16384 with glIsProgram; a program whose name lies past that bound
    // goes uncounted.
    for (GLuint name = 1; name < 16384; ++name) count += glIsProgram(name) ? 1 : 0;
    return count;
}

// Records what the pixel reader hands back: the number of reads, the last frame's time stamp and a
// copy of its bytes, taken while the callback runs.
struct Recorder : ae::OnPixelReadFinishCallback {
    bool on_pixel_read_finished(PixelInfo* pixels) override {
        ++calls;
        pts = pixels->get_frame_time_stamp();
        bytes.assign(pixels->get_frame_pixel(), pixels->get_frame_pixel() + pixels->get_frame_pixel_len());
        // Reports every read as handled.
        return true;
    }
    int calls = 0;
    long long pts = 0;
    std::vector<uint8_t> bytes;
};

// Counts how often the manager reports that algorithm cache data is ready.
struct AlgoCallback : ae::OnAlgoCacheDataReadyCallback {
    void on_algo_cache_data_ready() override { ++calls; }
    int calls = 0;
};

class FilterManagerTest : public RenderContextTest {
protected:
    // Installs the manager before the textures are made, so the whole test runs against it. The
    // input holds position_image and the output starts all zero.
    void SetUp() override {
        RenderContextTest::SetUp();
        manager = WiredManager::install();
        on_gl([this] {
            input = make_texture(kSize, kSize, position_image(kSize, kSize));
            output = make_texture(kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 0));
        });
    }
    void TearDown() override {
        // Outputs and the input source go first because they refer to the textures released below;
        // the manager is uninstalled only after that.
        manager->release_output_targets();
        manager->destroy_input_source();
        on_gl([this] {
            input->release(true);
            output->release(true);
        });
        WiredManager::uninstall(manager);
        RenderContextTest::TearDown();
    }
    // ASSERT failures inside this helper end only the helper, not the calling test.
    void create_source() {
        ASSERT_TRUE(manager->create_input_source(ae::SOURCE_TYPE_TEXTURE, ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D));
        auto* source = dynamic_cast<ae::SourceTexture*>(manager->get_input_source());
        ASSERT_NE(source, nullptr);
        // Points the source at the input texture on the render thread, where the GL context is
        // current.
        on_gl([&] { source->set_texture_id(input->get_texture(), kSize, kSize, GL_TEXTURE_2D); });
    }

    WiredManager* manager = nullptr;
    TextureObject* input = nullptr;
    TextureObject* output = nullptr;
};

TEST_F(FilterManagerTest, OneFrameCarriesTheInputThroughTwoFiltersToEveryOutput) {
    Filter* invert = nullptr;
    Filter* swap = nullptr;
    Filter* read_stage = nullptr;
    ae::BasePixelReader* reader = nullptr;
    PixelInfo* info = nullptr;
    Recorder recorder;
    on_gl([&] {
        invert = Filter::create_with_fragment_shader_string(kInvert, 1);
        swap = Filter::create_with_fragment_shader_string(kSwapRedBlue, 1);
        invert->add_target(swap);
        // Copies the default attributes so that changing pixel_format affects only this reader.
        PixelInfo::Attributes attributes = PixelInfo::_s_default_pixel_attributes;
        attributes.pixel_format = 0;
        info = new PixelInfo(kSize, kSize, &attributes);
        reader = new ae::BasePixelReader(info, &recorder);
        read_stage = Filter::create_with_fragment_shader_string(kPassThrough, 1);
        // read_stage draws into the reader's read target, and the reader is itself a target of
        // swap, so swap's output reaches the recorder.
        read_stage->add_target(reader->get_read_target());
        reader->set_input_filter(read_stage);
        swap->add_target(reader);
    });
    // invert becomes the camera filter and swap the output filter; the input source made next is
    // hooked to them when the frame renders.
    manager->wire(invert, swap);
    create_source();

    ANativeWindow* window = ae::host::create_window(kSize, kSize);
    const std::string window_id = manager->create_output_target(window, kSize, kSize, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    const std::string texture_id = manager->create_output_target(output, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    EXPECT_FALSE(window_id.empty());
    EXPECT_NE(window_id, texture_id);

    // One frame, stamped 1234, passes the input through invert and swap to the reader, the window
    // and the texture.
    manager->render(1234);

    const std::vector<uint8_t> expected = expected_output(position_image(kSize, kSize));
    ASSERT_EQ(recorder.calls, 1);
    // The reader's bytes match expected in row order, while the window and texture copies below
    // come out upside down, hence flipped.
    EXPECT_EQ(recorder.bytes, expected);
    ae::host::PresentedFrame frame = ae::host::last_presented_frame(window);
    EXPECT_EQ(frame.present_count, 1);
    EXPECT_EQ(frame.rgba, flipped(expected, kSize, kSize));
    std::vector<uint8_t> drawn;
    on_gl([&] { drawn = read_texture(output); });
    EXPECT_EQ(drawn, flipped(expected, kSize, kSize));

    // Outputs and the source are detached and the filters unwired before the filters lose their
    // targets and are released on the render thread.
    manager->release_output_targets();
    manager->destroy_input_source();
    manager->wire(nullptr, nullptr);
    on_gl([&] {
        invert->remove_all_targets();
        swap->remove_all_targets();
        invert->release();
        swap->release();
        read_stage->release();
        reader->release();
        info->release(true);
    });
    ANativeWindow_release(window);
}

TEST_F(FilterManagerTest, OutputIdsRoundTripAndRemovalDetachesFromTheInputSource) {
    create_source();
    ANativeWindow* window = ae::host::create_window(16, 16);
    const std::string first = manager->create_output_target(window, 16, 16, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    const std::string second = manager->create_output_target(output, ae::ROTATION_NONE, ae::FILL_MODE_FILL);
    // A null texture yields an empty id and no target.
    EXPECT_EQ(manager->create_output_target(static_cast<TextureObject*>(nullptr), ae::ROTATION_NONE, ae::FILL_MODE_FIT), "");
    ASSERT_NE(first, second);
    // An id is the decimal form of the target's address, so find_output_target resolves it back to
    // the same target.
    EXPECT_EQ(first, std::to_string(reinterpret_cast<intptr_t>(manager->find_output_target(first))));

    manager->set_output_target_size_by_addr(first, 12, 10);
    EXPECT_EQ(manager->find_output_target(first)->get_width(), 12);
    manager->set_output_target_rotate_by_addr(second, ae::ROTATION_QUARTER);
    EXPECT_EQ(dynamic_cast<ae::TargetView*>(manager->find_output_target(second))->get_output_rotation(),
              ae::ROTATION_QUARTER);

    // With no filters wired, connecting attaches the outputs to the input source itself, as
    // input_feeds confirms.
    manager->connect_camera_with_targets();
    ae::Target* window_target = manager->find_output_target(first);
    EXPECT_TRUE(manager->input_feeds(window_target));
    manager->render(1);
    EXPECT_EQ(ae::host::last_presented_frame(window).present_count, 1);

    // Removal also detaches the target from the source, so the next render presents nothing and
    // the count stays at 1.
    EXPECT_TRUE(manager->remove_output_target_by_id(first));
    EXPECT_FALSE(manager->input_feeds(window_target));
    manager->render(2);
    EXPECT_EQ(ae::host::last_presented_frame(window).present_count, 1);

    ae::test::LogCapture log;
    // Removing the same id again fails and logs instead of touching a freed target.
    EXPECT_FALSE(manager->remove_output_target_by_id(first));
    EXPECT_TRUE(log.contains("[remove_output_target_by_id]: output_target Not found !"));
    EXPECT_EQ(manager->get_output_targets().size(), 1u);

    manager->release_output_targets();
    EXPECT_TRUE(manager->get_output_targets().empty());
    // Connecting with no outputs leaves the source with no targets.
    manager->connect_camera_with_targets();
    EXPECT_TRUE(manager->get_input_source()->get_targets().empty());
    ANativeWindow_release(window);
}

// Each output view owns a program. Whoever drops an output's last reference (the manager, or the
// output filter feeding it), the program is deleted on the render context: deleted on the caller's
// thread, where no context is current, it would live on.
TEST_F(FilterManagerTest, OutputsGoWithTheirProgramsAlsoWhenTheOutputFilterHeldThem) {
    Filter* last = nullptr;
    on_gl([&] { last = Filter::create_with_fragment_shader_string(kPassThrough, 1); });
    manager->wire(nullptr, last);
    const auto programs = [&] {
        int count = 0;
        on_gl([&] { count = live_programs(); });
        return count;
    };
    // Counted on the render thread so that the render context's program names are the ones seen.
    const int before = programs();
    ANativeWindow* window = ae::host::create_window(8, 8);
    const std::string removed = manager->create_output_target(output, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    manager->create_output_target(window, 8, 8, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    manager->create_output_target(output, ae::ROTATION_NONE, ae::FILL_MODE_FILL);
    // Each of the three outputs adds exactly one program, for both texture and window outputs.
    EXPECT_EQ(programs(), before + 3);
    EXPECT_TRUE(manager->remove_output_target_by_id(removed));
    // Removing one output by id deletes its program on the render context straight away.
    EXPECT_EQ(programs(), before + 2);
    manager->release_output_targets();
    EXPECT_EQ(programs(), before);
    // Releasing the outputs also clears them from the output filter's targets, so the filter holds
    // no reference to them.
    EXPECT_TRUE(last->get_targets().empty());
    manager->wire(nullptr, nullptr);
    on_gl([&] { last->release(); });
    ANativeWindow_release(window);
}

TEST_F(FilterManagerTest, UnsupportedSourceLeavesOnlyTheAlgorithmCallback) {
    ae::test::enable_all_log_levels();
    ae::test::LogCapture log;
    AlgoCallback algo;
    manager->set_algo_data_ready_callback(&algo);
    // A source type value that the manager rejects makes creation fail and leaves no source
    // behind.
    EXPECT_FALSE(manager->create_input_source(static_cast<ae::SourceType>(3), ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D));
    EXPECT_EQ(manager->get_input_source(), nullptr);
    EXPECT_TRUE(log.contains("[FilterManager::create_input_source]: SOURCE_TYPE Not Supported !"));
    // Rendering without any source still fires the algorithm callback, once for this frame.
    manager->render(5);
    EXPECT_EQ(algo.calls, 1);
    // Cleared before the local callback goes out of scope.
    manager->set_algo_data_ready_callback(nullptr);
}

TEST_F(FilterManagerTest, NegativeTimeStampBecomesTheWallClock) {
    create_source();
    auto* live = new CaptureTarget(false);
    manager->get_input_source()->add_target(live, ae::SourceTexture::kLiveTarget);
    const long long before = FilterManager::get_current_time();
    // A negative stamp is replaced by get_current_time during the render, so the live target's
    // stamp lies between the two readings taken around it.
    manager->render(-1);
    EXPECT_GE(live->pts, before);
    EXPECT_LE(live->pts, FilterManager::get_current_time());
    // Detached before release so that the source keeps no pointer to the released target.
    manager->get_input_source()->remove_target(live);
    on_gl([&] { live->release(); });
}

TEST_F(FilterManagerTest, SnapshotGoesToTheLowestAddressedOutput) {
    struct Snap : ae::OnSnapShotFinishCallback {
        void on_snap_shot_finished(unsigned char*, int width, int, long long) override { widths.push_back(width); }
        std::vector<int> widths;
    } snap;
    manager->get_snap_shot_pic(&snap);  // no outputs: nothing happens
    create_source();
    ANativeWindow* window = ae::host::create_window(8, 8);
    const std::string window_id = manager->create_output_target(window, 8, 8, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    manager->connect_camera_with_targets();
    // A lone window output takes the snapshot at its next frame, once.
    manager->get_snap_shot_pic(&snap);
    // Two frames give one callback: the request is used up by the first frame after it.
    manager->render(2);
    manager->render(3);
    EXPECT_EQ(snap.widths, std::vector<int>{8});
    snap.widths.clear();

    // Beside a texture output, the window takes it only when it has the lower address, which is
    // the allocator's choice: the test reads the order and expects exactly what it implies.
    manager->create_output_target(output, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    manager->connect_camera_with_targets();
    manager->get_snap_shot_pic(&snap);
    manager->render(4);
    // The first entry of get_output_targets is read as the lowest-addressed output, the one the
    // snapshot goes to.
    const bool window_first = dynamic_cast<ae::TargetSurface*>(*manager->get_output_targets().begin()) != nullptr;
    EXPECT_EQ(snap.widths, window_first ? std::vector<int>{8} : std::vector<int>{});
    snap.widths.clear();

    // A texture output alone never takes one, whatever the addresses.
    ASSERT_TRUE(manager->remove_output_target_by_id(window_id));
    ASSERT_EQ(manager->get_output_targets().size(), 1u);
    manager->get_snap_shot_pic(&snap);
    manager->render(5);
    EXPECT_TRUE(snap.widths.empty());
    ANativeWindow_release(window);
}

// Steady state: after the first frames no pool grows, so no GL object is made per frame.
TEST_F(FilterManagerTest, ThousandFramesKeepThePoolsBounded) {
    Filter* first = nullptr;
    Filter* second = nullptr;
    on_gl([&] {
        first = Filter::create_with_fragment_shader_string(kInvert, 1);
        second = Filter::create_with_fragment_shader_string(kSwapRedBlue, 1);
        first->add_target(second);
    });
    manager->wire(first, second);
    create_source();
    manager->create_output_target(output, ae::ROTATION_NONE, ae::FILL_MODE_FIT);
    ae::Context* context = ae::Context::get_instance();
    // The first ten frames let the pools reach their steady size before the sizes are read.
    for (int frame = 0; frame < 10; ++frame) manager->render(frame);
    const size_t textures = context->get_texture_pool()->size();
    const size_t framebuffers = context->get_framebuffer_pool()->size();
    for (int frame = 10; frame < 1000; ++frame) manager->render(frame);
    // Sizes equal after 990 more frames show each frame reuses pooled textures and framebuffers.
    EXPECT_EQ(context->get_texture_pool()->size(), textures);
    EXPECT_EQ(context->get_framebuffer_pool()->size(), framebuffers);
    manager->release_output_targets();
    manager->destroy_input_source();
    manager->wire(nullptr, nullptr);
    on_gl([&] {
        first->remove_all_targets();
        first->release();
        second->release();
    });
}

}  // namespace

/*
 * Tests MeshFilter on synthetic face frames from FaceFrameTest, covering background drawing, the
 * choice of which face's mesh is drawn, skipping the mesh pass before dense points exist, a mesh
 * type set off the GL thread, and creation through the shader and plain registries. make() builds
 * the filter on the GL thread, frame() runs one pass there and returns its pixels, and TearDown
 * releases the filter on the GL thread before the base teardown. When need_draw_bg is 0, pixels
 * outside the drawn mesh are expected to be cleared to transparent black.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/data/landmark.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/face_swap/face_swap_filter.h"
#include "engine/image-proc/mesh/mesh_filter.h"
#include "engine/image-proc/track/track_filter.h"
#include "face_frame_fixture.h"
#include "support/tracked_faces.h"

namespace {

using ae::MeshFilter;
using ae::test::Rgba;
using ae::test::SyntheticFaces;
using ae::test::SyntheticFaceSpec;

// The colour expected wherever the mesh is not drawn and the background is off.
constexpr Rgba kClear{0, 0, 0, 0};

class MeshFilterTest : public ae::test::FaceFrameTest {
protected:
    // Skips the release when make() never ran or creation failed.
    void TearDown() override {
        if (filter) on_gl([&] { filter->release(); });
        FaceFrameTest::TearDown();
    }

    // Empty shader texts select the filter's built-in shaders. The assert runs after on_gl
    // returns, so a null filter stops the test.
    void make(const std::string& vertex = "", const std::string& fragment = "") {
        on_gl([&] { filter = MeshFilter::create(vertex, fragment); });
        ASSERT_NE(filter, nullptr);
    }

    // Ignores the return value. Tests check the effect of a property through rendered frames or
    // mesh_index_count instead.
    void set(const std::string& key, int value) { filter->get_property_helper()->set_property(key, value); }

    std::vector<uint8_t> frame() {
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = run(*filter); });
        return pixels;
    }

    // The mean of the frame positions of landmarks first..last of face `face`.
    static ae::FacePoint3 centre_of(const SyntheticFaces& faces, int face, int first, int last) {
        ae::FacePoint3 sum{0, 0, 0};
        // Sums only x and y, and z stays 0. For example, landmarks 13..20 give n = 8.
        for (int i = first; i <= last; ++i) sum.x += faces.landmarks(face)[i].x, sum.y += faces.landmarks(face)[i].y;
        const float n = static_cast<float>(last - first + 1);
        return {sum.x / n, sum.y / n, 0};
    }

    // Truncates both coordinates to whole pixels before reading the input image.
    Rgba input_at(float x, float y) const { return image.at(static_cast<int>(x), static_cast<int>(y)); }

    MeshFilter* filter = nullptr;
};

TEST_F(MeshFilterTest, BuiltInShadersWithTheBackgroundGiveTheFrameWithOrWithoutAFace) {
    make();
    // With the background on, the output must stay within 1 of the input for 0, 1 and 2 faces.
    for (int faces : {0, 1, 2}) {
        show_faces(faces);
        EXPECT_LE(ae::test::max_difference(frame(), image.pixels), 1) << faces << " faces";
    }
}

TEST_F(MeshFilterTest, WithoutTheBackgroundOnlyTheMeshOfDisplayFaceZeroIsDrawn) {
    make();
    set("need_draw_bg", 0);
    show_faces(0);
    const std::vector<uint8_t> empty = frame();
    EXPECT_EQ(empty, std::vector<uint8_t>(empty.size(), 0));

    // A takes display position 0 first; in the next result it comes second in the list and stays
    // the displayed face.
    const std::vector<SyntheticFaceSpec> specs = ae::test::spread_faces(2, kWidth, kHeight);
    // Both results hold the same two faces, in opposite list order.
    SyntheticFaces first(kWidth, kHeight), swapped(kWidth, kHeight);
    ASSERT_TRUE(first.add_face(specs[0]) && first.add_face(specs[1]));
    ASSERT_TRUE(swapped.add_face(specs[1]) && swapped.add_face(specs[0]));
    for (const SyntheticFaces* faces : {&first, &swapped}) {
        show(*faces);
        const std::vector<uint8_t> pixels = frame();
        // Face A's centre shows the input through its mesh, while face B's centre and the frame
        // corner stay clear.
        EXPECT_EQ(pixel(pixels, specs[0].centre_x, specs[0].centre_y), input_at(specs[0].centre_x, specs[0].centre_y));
        EXPECT_EQ(pixel(pixels, specs[1].centre_x, specs[1].centre_y), kClear);
        EXPECT_EQ(pixel(pixels, 1, 1), kClear);
    }
}

// A face the store reports whose dense points cannot be made (a short tracker record) before any
// points were ever uploaded: the mesh pass has nothing to draw from and is skipped.
TEST_F(MeshFilterTest, NoMeshPassBeforeTheFirstUpload) {
    make();
    set("need_draw_bg", 0);
    ae::test::TrackedFaces tracked(1, 1, 100.0f, 150);
    const float width = kWidth, height = kHeight;
    // The frame size is set before the face data. The time stamp is incremented so the store takes
    // the data as a new result.
    ae::LandMark::get_instance()->set_frame_size(&width, &height);
    ae::LandMark::get_instance()->set_face_data(&tracked.result, 0, 0, 0, ++time_stamp);
    ASSERT_TRUE(ae::LandMark::get_instance()->has_face());
    // The drawn image has no faces, so the mesh pass has nothing to show.
    image = SyntheticFaces(kWidth, kHeight).draw();
    const std::vector<uint8_t> pixels = frame();
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
}

TEST_F(MeshFilterTest, AMeshTypeSetWithoutGLAppliesAtTheNextFrame) {
    make();
    set("need_draw_bg", 0);
    SyntheticFaces faces(kWidth, kHeight);
    ASSERT_TRUE(faces.add_face(ae::test::spread_faces(1, kWidth, kHeight)[0]));
    show(faces);
    // Landmarks 13..20 are averaged for the eye point and 58..71 for the mouth point.
    const ae::FacePoint3 eye = centre_of(faces, 0, 13, 20);
    const ae::FacePoint3 mouth = centre_of(faces, 0, 58, 71);
    std::vector<uint8_t> pixels = frame();
    EXPECT_EQ(pixel(pixels, eye.x, eye.y), input_at(eye.x, eye.y));
    EXPECT_EQ(pixel(pixels, mouth.x, mouth.y), input_at(mouth.x, mouth.y));
    const int full_mesh = filter->mesh_index_count();

    struct Case {
        int type;
        int index_count;  // after the next frame
    };
    std::vector<int> lower_face;
    std::vector<float> texcoords;
    // Reads the index list of mesh type 2 from the landmark store, to compare with the filter's
    // count after the change.
    ASSERT_TRUE(ae::LandMark::get_instance()->get_mesh_by_type(2, lower_face, texcoords));
    const int lower_face_count = static_cast<int>(lower_face.size());
    ASSERT_NE(lower_face_count, full_mesh);
    // Type 2 is the lower face: the mouth stays, the eyes go. 7 is no type: the mesh stays.
    for (const Case& c : {Case{2, lower_face_count}, Case{7, lower_face_count}}) {
        const int before = filter->mesh_index_count();
        // Sets the property from another thread and joins it. The index count must stay unchanged
        // until the next frame() on the GL thread.
        std::thread setter([&] { set("face_mesh_type", c.type); });
        setter.join();
        EXPECT_EQ(filter->mesh_index_count(), before) << "type " << c.type;
        pixels = frame();
        // Type 7 is expected to keep the type 2 count, since an unknown type leaves the mesh as it
        // was.
        EXPECT_EQ(filter->mesh_index_count(), c.index_count) << "type " << c.type;
        EXPECT_EQ(pixel(pixels, eye.x, eye.y), kClear) << "type " << c.type;
        EXPECT_EQ(pixel(pixels, mouth.x, mouth.y), input_at(mouth.x, mouth.y)) << "type " << c.type;
    }
}

TEST_F(MeshFilterTest, CaseShadersComeThroughTheShaderRegistry) {
    ae::EffectFilterRegisterHelper::get_instance();
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    // Only the shader registry knows the class, and two empty texts take the plain road.
    EXPECT_EQ(manager->create_filter_by_internal_filter("MeshFilter", "m", "", "", false), "");
    // The shader paints magenta wherever draw_bg is not positive. The face centre is expected to
    // be magenta and the corner to equal the input, so the mesh pass draws with draw_bg at 0.
    const std::string fragment =
        "precision highp float; uniform sampler2D color_map; uniform float draw_bg; varying vec2 uv; "
        "void main() { gl_FragColor = draw_bg > 0.0 ? texture2D(color_map, uv) : vec4(1.0, 0.0, 1.0, 1.0); }";
    const std::string id = manager->create_filter_by_internal_filter("MeshFilter", "m", "", fragment, false);
    ASSERT_FALSE(id.empty());
    auto* mesh = dynamic_cast<MeshFilter*>(manager->get_filter_by_id(id));
    ASSERT_NE(mesh, nullptr);
    show_faces(1);
    const SyntheticFaceSpec spec = ae::test::spread_faces(1, kWidth, kHeight)[0];
    std::vector<uint8_t> pixels;
    on_gl([&] { pixels = run(*mesh); });
    EXPECT_EQ(pixel(pixels, spec.centre_x, spec.centre_y), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(pixel(pixels, 1, 1), image.at(1, 1));
    // Releases both singletons so that later tests get a fresh manager and registry.
    ae::FilterManager::release_instance();
    ae::EffectFilterRegisterHelper::destroy_instance();
}

// The face filters without shader texts are made by class name through the plain registry.
TEST_F(MeshFilterTest, ThePlainFaceFiltersAreMadeByClassName) {
    ae::EffectFilterRegisterHelper::get_instance();
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    struct Case {
        const char* class_name;
        // The captureless lambdas below convert to this function pointer. Each one checks the
        // created filter's class with dynamic_cast.
        bool (*is_class)(ae::Filter*);
    };
    const Case cases[] = {
        {"FaceSwapFilter", [](ae::Filter* f) { return dynamic_cast<ae::FaceSwapFilter*>(f) != nullptr; }},
        {"TrackFilter", [](ae::Filter* f) { return dynamic_cast<ae::TrackFilter*>(f) != nullptr; }},
    };
    for (const Case& c : cases) {
        const std::string id = manager->create_filter(c.class_name, "face", false);
        ASSERT_FALSE(id.empty()) << c.class_name;
        EXPECT_TRUE(c.is_class(manager->get_filter_by_id(id))) << c.class_name;
    }
    ae::FilterManager::release_instance();
    ae::EffectFilterRegisterHelper::destroy_instance();
}

}  // namespace

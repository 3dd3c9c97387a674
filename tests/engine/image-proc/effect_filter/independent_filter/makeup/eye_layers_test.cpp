/*
 * Checks the eye-area makeup layers against reference formulas. The geometry tests for EyeMakeUp's
 * region extension, EyebrowMakeUp's thinning positions and EyeBallMakeUp's eye-opening
 * coefficients run without GL. The drawing tests render each layer over the fixture's frame inside
 * on_gl and compare sampled pixels. Each drawing test gets its mesh from the LandMark singleton in
 * SetUp, prepares a layer on that mesh, sets textures, modes and opacity, and draws. It then
 * checks samples inside the mesh against a per-pixel reference and samples outside against the
 * untouched frame.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/data/landmark.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eye_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeball_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyebrow_makeup.h"
#include "makeup_fixture.h"
#include "makeup_reference.h"

namespace {

using ae::EyeBallMakeUp;
using ae::EyebrowMakeUp;
using ae::EyeMakeUp;
using ae::LandMark;
using namespace ae::test;

// The eye layer's blends, alpha aside.
Rgb eye_blend(int mode, const Rgb& b, const Colour& s) {
    // Modes 1, 3 and 4 reuse the shared reference blends; mode 0 and any unlisted value leave the
    // base as it is.
    switch (mode) {
        case 1: return blend_multiply(b, s);
        case 2: {
            // Screen works on the texture un-premultiplied: each channel is divided by the texture
            // alpha and clamped, so 0.4 at alpha 0.5 becomes 0.8 and 0.6 at alpha 0.5 clamps to 1;
            // the screened result is then mixed in by that same alpha.
            const Rgb unpremultiplied = each(rgb(s), rgb(s), [&](float x, float) { return std::clamp(x / s[3], 0.0f, 1.0f); });
            return mix(b, each(b, unpremultiplied, [](float x, float y) { return 1 - (1 - x) * (1 - y); }), s[3]);
        }
        case 3: return blend_lighten(b, s);
        case 4: return blend_soft_light(b, s);
        // Mode 5 is a plain alpha mix of the texture colour over the base.
        case 5: return mix(b, rgb(s), s[3]);
        default: return b;
    }
}

// kKeepsFrame expects the frame unchanged inside the mesh; kChangesEveryPixel also demands that
// every inside sample differ from the frame; kFollowsReference checks the reference only, for
// blends that may leave some pixels as they were.
enum Effect { kKeepsFrame, kChangesEveryPixel, kFollowsReference };

TEST(EyeRegionGeometryTest, ExtensionMovesTheLidRunsAlongTheNoseLineByTheirWeights) {
    // 992 floats hold 496 landmark points as x,y pairs; the fill gives each coordinate a known
    // value (wrapping at 500) so any move outside the tested run shows up.
    std::vector<float> points(992);
    for (size_t i = 0; i < points.size(); ++i) points[i] = 0.001f * static_cast<float>(i % 500);
    points[2 * 108] = 0.50f, points[2 * 108 + 1] = 0.40f;
    points[2 * 110] = 0.52f, points[2 * 110 + 1] = 0.60f;
    // The expected unit of displacement is a fifth of the vector from point 110 to point 108,
    // which is (-0.004, -0.04) with the coordinates set above.
    const float dx = 0.2f * (0.50f - 0.52f);
    const float dy = 0.2f * (0.40f - 0.60f);
    EyeMakeUp layer;
    std::vector<float> moved = points;
    // With no extension coefficient set, the call reports false and must leave the points
    // untouched.
    EXPECT_FALSE(layer.extend_eye_region(moved));
    EXPECT_EQ(moved, points);
    layer.set_extend_coef(2.0f);
    ASSERT_TRUE(layer.extend_eye_region(moved));
    const float weights[8] = {0.0f, 0.3f, 0.6f, 0.75f, 0.8f, 0.75f, 0.6f, 0.3f};
    for (int n = 0; n < 496; ++n) {
        const int i = n - 247;
        float shift = 0.0f;
        // Only points 247 to 278 move. Within each run of 16, offsets 1 to 7 shift along +(dx, dy)
        // and 9 to 15 along -(dx, dy), while offsets 0 and 8 stay, with the size taken from
        // weights[i % 8]. Point 258 has i = 11 and moves by -0.75 of (dx, dy), while points 247,
        // 255, 263 and 271 stay put.
        if (i >= 0 && i < 32) shift = (i % 16 >= 1 && i % 16 <= 7 ? 1.0f : (i % 16 >= 9 ? -1.0f : 0.0f)) * weights[i % 8];
        EXPECT_NEAR(moved[2 * n], points[2 * n] + shift * dx, 1e-6f) << n;
        EXPECT_NEAR(moved[2 * n + 1], points[2 * n + 1] + shift * dy, 1e-6f) << n;
    }
    // Point 250: third of the upper run, weight 0.75.
    EXPECT_NEAR(moved[2 * 250 + 1] - points[2 * 250 + 1], 0.75f * dy, 1e-6f);
}

TEST(EyeRegionGeometryTest, ThinningPullsTheTabledBrowPairsTogether) {
    std::vector<float> points(992);
    // The sine fill keeps the tabled pairs apart, so each of their coordinates really moves, which
    // the count of 40 at the end relies on.
    for (size_t i = 0; i < points.size(); ++i) points[i] = 0.37f * std::sin(0.7f * static_cast<float>(i)) + 0.5f;
    struct Pair {
        int a;
        int b;
        float weight_a;
        float weight_b;
    };
    // Twenty distinct points in ten pairs; weight_a and weight_b scale how far the first and the
    // second point move toward each other.
    const Pair pairs[] = {{85, 26, 1.0f, 1.0f},   {86, 39, 1.0f, 1.0f},   {25, 27, 0.55f, 1.25f}, {40, 46, 0.55f, 1.25f},
                          {24, 28, 0.4f, 1.6f},   {41, 45, 0.4f, 1.6f},   {23, 29, 0.45f, 1.55f}, {42, 44, 0.45f, 1.55f},
                          {84, 22, 0.95f, 1.05f}, {87, 43, 0.95f, 1.05f}};
    std::vector<float> expected = points;
    for (const Pair& pair : pairs) {
        for (int axis = 0; axis < 2; ++axis) {
            // For {85, 26, 1, 1} each point moves 0.175 of the gap toward the other, closing it by
            // 35%; for {24, 28, 0.4, 1.6} point 24 moves 0.07 of the gap and point 28 moves 0.28.
            const float d = 0.175f * (expected[2 * pair.a + axis] - expected[2 * pair.b + axis]);
            expected[2 * pair.a + axis] -= pair.weight_a * d;
            expected[2 * pair.b + axis] += pair.weight_b * d;
        }
    }
    EyebrowMakeUp layer;
    const std::vector<float> before = points;
    // The input stays as it was; the thinned copy is kept in the layer and read back through
    // get_thin_positions, compared with exact float equality.
    layer.update_thin_positions(points);
    EXPECT_EQ(points, before);
    EXPECT_EQ(layer.get_thin_positions(), expected);
    int moved = 0;
    for (size_t i = 0; i < points.size(); ++i) moved += expected[i] != points[i];
    // Ten pairs of two points with two axes each give exactly 40 changed coordinates, so nothing
    // outside the table moves.
    EXPECT_EQ(moved, 40);
}

TEST(EyeRegionGeometryTest, EyeOpeningIsTheLidDistanceOverTheNoseBridgeAtMostOne) {
    std::vector<float> points(992, 0.0f);
    auto put = [&](int n, float x, float y) { points[2 * n] = x, points[2 * n + 1] = y; };
    // Bridge points 109 and 110 are 0.2 apart. The left lid points 15 and 19 are 0.05 apart,
    // giving 0.05 / 0.2 = 0.25. The right lid points 32 and 36 are 0.6 apart, giving 3, which is
    // capped at 1.
    put(109, 0.5f, 0.3f), put(110, 0.5f, 0.5f);
    put(15, 0.3f, 0.35f), put(19, 0.33f, 0.39f);
    put(32, 0.7f, 0.35f), put(36, 0.7f, 0.95f);
    EyeBallMakeUp layer;
    // The left coefficient reads 1 before any update.
    EXPECT_FLOAT_EQ(layer.get_left_eye_open_coef(), 1.0f);
    layer.update_eye_open(points);
    EXPECT_NEAR(layer.get_left_eye_open_coef(), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(layer.get_right_eye_open_coef(), 1.0f);
    // A bridge of no length measures nothing; the last coefficients stay.
    put(110, 0.5f, 0.3f);
    layer.update_eye_open(points);
    EXPECT_NEAR(layer.get_left_eye_open_coef(), 0.25f, 1e-6f);
}

class EyeLayersTest : public MakeupGLTest {
protected:
    // After the base set-up, each test reads four meshes from the LandMark singleton: type 1 for
    // the eye layer, type 3 for brows, type 4 for eyeballs, and the eyebrow mesh, used here as the
    // eye opening.
    void SetUp() override {
        MakeupGLTest::SetUp();
        LandMark& store = *LandMark::get_instance();
        store.get_mesh_type1(eyes.indices, eyes.texcoords);
        store.get_mesh_type3(brows.indices, brows.texcoords);
        store.get_mesh_type4(eyeballs.indices, eyeballs.texcoords);
        store.get_eyebrow_mesh(opening.indices, opening.texcoords);
    }

    Mesh eyes;
    Mesh brows;
    Mesh eyeballs;
    Mesh opening;
};

TEST_F(EyeLayersTest, EyeSlotsBlendInTurnAndCoverByTheUnionOfTheirAlphas) {
    struct Case {
        const char* name;
        int modes[3];
        int textures;  // how many slots get their texture
        float opacity;
        Effect effect;
    };
    const Case cases[] = {
        {"all modes 0", {0, 0, 0}, 3, 1.0f, kKeepsFrame},
        {"multiply", {1, 0, 0}, 1, 0.8f, kChangesEveryPixel},
        {"screen", {2, 0, 0}, 1, 0.8f, kChangesEveryPixel},
        // Lighten leaves pixels brighter than the texture (the eye white) as they are.
        {"lighten", {3, 0, 0}, 1, 0.8f, kFollowsReference},
        {"soft light", {4, 0, 0}, 1, 0.8f, kChangesEveryPixel},
        {"mix", {5, 0, 0}, 1, 0.8f, kChangesEveryPixel},
        {"three slots", {2, 4, 5}, 3, 0.9f, kChangesEveryPixel},
        {"a slot without texture adds nothing", {1, 3, 0}, 1, 1.0f, kChangesEveryPixel},
    };
    // Slot alphas of 180, 150 and 90 out of 255 overlap only partly, so the union differs from any
    // single alpha.
    const Colour slots[3] = {from_bytes(200, 120, 60, 180), from_bytes(30, 160, 220, 150), from_bytes(240, 200, 40, 90)};
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EyeMakeUp layer;
            prepare(layer, eyes);
            for (int slot = 0; slot < 3; ++slot) {
                // Only the first c.textures slots get a texture, but every slot gets its mode, so
                // a mode on an empty slot is exercised too.
                if (slot < c.textures) layer.set_texture_at(solid_texture(slots[slot]), slot);
                layer.set_blend_mode_at(slot, c.modes[slot]);
            }
            layer.set_opacity(c.opacity);
            const std::vector<uint8_t> drawn = draw(layer);
            for (const MeshSample& sample : inside(eyes)) {
                const Colour frame = frame_colour(sample);
                Rgb colour = rgb(frame);
                float union_alpha = 0.0f;
                // The reference folds the slots in order, skipping untextured slots and mode 0.
                // Union alpha is a + s - a*s, so in the three-slot case about 0.706 and 0.588 give
                // 0.879, adding 0.353 gives 0.922, and times opacity 0.9 that is about 0.83.
                for (int slot = 0; slot < c.textures; ++slot) {
                    if (c.modes[slot] == 0) continue;
                    colour = eye_blend(c.modes[slot], colour, slots[slot]);
                    union_alpha = union_alpha + slots[slot][3] - union_alpha * slots[slot][3];
                }
                const float f = union_alpha * c.opacity;
                // kKeepsFrame compares with the frame including its alpha; otherwise the frame is
                // mixed toward the blended colour by union alpha times opacity and expected fully
                // opaque, within 2.
                expect_colour(drawn, sample, c.effect == kKeepsFrame ? frame : rgba(mix(rgb(frame), colour, f), 1), 2);
                if (c.effect == kChangesEveryPixel) expect_changed(drawn, sample, frame);
            }
            for (const MeshSample& sample : outside(eyes)) expect_colour(drawn, sample, frame_colour(sample), 0);
        }
        // With an opaque tint and no set_opacity call, multiply must apply at full strength, so
        // each channel is simply frame times tint.
        EyeMakeUp opaque;
        prepare(opaque, eyes);
        const Colour tint = from_bytes(150, 90, 200, 255);
        opaque.set_texture_at(solid_texture(tint), 0);
        opaque.set_blend_mode_at(0, 1);
        const std::vector<uint8_t> drawn = draw(opaque);
        for (const MeshSample& sample : inside(eyes)) {
            const Colour frame = frame_colour(sample);
            expect_colour(drawn, sample, {frame[0] * tint[0], frame[1] * tint[1], frame[2] * tint[2], 1}, 2);
        }
    });
}

class EyeballTest : public EyeLayersTest {
protected:
    // The lens over the frame as the eyeball shader computes it, opaque lens texture assumed.
    Colour lens(const MeshSample& sample, const Colour& lens_colour, bool closed, float opacity,
                const Colour* reflection = nullptr, float reflect_coef = 0.0f) const {
        // Pixel centre in normalised coordinates, used to probe the frame around the sample.
        const float px = (sample.column + 0.5f) / kWidth;
        const float py = (sample.row + 0.5f) / kHeight;
        float g = 0.0f;
        // Average Rec. 601 luma over a 3 by 3 grid spaced 2/720 horizontally and 2/1280 vertically
        // around the pixel.
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                const Colour probe = frame_at(px + i * 2.0f / 720.0f, py + j * 2.0f / 1280.0f);
                g += 0.299f * probe[0] + 0.587f * probe[1] + 0.114f * probe[2];
            }
        }
        // A closed eye hides the lens completely, and an average luma above 0.6 cuts the strength
        // to a fifth, so opacity 0.9 becomes 0.18.
        float o = closed ? 0.0f : opacity;
        if (g / 9.0f > 0.60f) o *= 0.2f;
        const Rgb bg = rgb(frame_colour(sample));
        Rgb d = mix(bg, rgb(lens_colour), lens_colour[3]);
        // The reflection is screened over the lens only when the coefficient exceeds 0.01,
        // weighted by coefficient times reflection alpha; a coefficient of exactly 0.01 is
        // ignored.
        if (reflection && reflect_coef > 0.01f) {
            d = mix(d, each(d, rgb(*reflection), [](float x, float y) { return 1 - (1 - x) * (1 - y); }),
                    reflect_coef * (*reflection)[3]);
        }
        return rgba(mix(bg, d, o), 1);
    }
    // 1 for the left eye, 2 for the right, as the store flags the sample's triangle.
    static int side_of(const MeshSample& sample) {
        // The eyeball index buffer carries a per-vertex flag stored as float bits. memcpy reads it
        // without breaking aliasing rules, and rounding gives the side number that indexes
        // sides_seen directly.
        std::vector<uint32_t> bits;
        LandMark::get_instance()->get_eyeball_mesh_indices(bits);
        float flag = 0.0f;
        std::memcpy(&flag, &bits[sample.points[0]], sizeof flag);
        return static_cast<int>(std::lround(flag));
    }
    // The lens layer with its eye-opening composition, as the makeup filter draws it.
    std::vector<uint8_t> draw_eyeball(EyeBallMakeUp& layer) {
        return render([&] {
            // The eye region is cleared before the masked draw, which composes the lens into the
            // opening.
            layer.clear_eye_region();
            layer.draw_with_eye_mask();
        });
    }
    // The lens layer alone over a frame whose alpha is 0 everywhere, as if the whole frame were
    // eye opening: the lens then shows wherever its mesh reaches.
    std::vector<uint8_t> draw_lens_alone(EyeBallMakeUp& layer) {
        return render([&] {
            // The clear writes only alpha, so the frame's colours stay for the lens to blend over
            // while alpha becomes 0; all channels are re-enabled before the draw.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            context->set_active_shader_program(layer.get_program());
            layer.draw();
        });
    }
    void set_up(EyeBallMakeUp& layer, const std::vector<float>& face_points) {
        // A white opaque eye mask and an opaque lens texture match what lens() assumes; the
        // eye-opening coefficients come from the given face points before any draw.
        prepare(layer, eyeballs);
        layer.set_material_texture(solid_texture(kLens));
        layer.set_eye_mask_texture(solid_texture(from_bytes(255, 255, 255, 255)));
        layer.set_opacity(kOpacity);
        layer.update_eye_open(face_points);
    }

    const Colour kLens = from_bytes(40, 120, 220, 255);
    static constexpr float kOpacity = 0.9f;
};

TEST_F(EyeballTest, LensesFollowTheirMeshAndHideOnAClosedEye) {
    // The left upper lid brought down to a tenth of the bridge length over the lower one.
    std::vector<float> left_closed = points;
    // Upper lid point 15 sits straight above 19 at a tenth of the bridge length, giving an opening
    // coefficient of 0.1, which the test expects to count as closed.
    left_closed[2 * 15] = left_closed[2 * 19];
    left_closed[2 * 15 + 1] = left_closed[2 * 19 + 1] + 0.1f * std::hypot(points[2 * 109] - points[2 * 110],
                                                                            points[2 * 109 + 1] - points[2 * 110 + 1]);
    on_gl([&] {
        for (bool close_left : {false, true}) {
            SCOPED_TRACE(close_left ? "left eye closed" : "both eyes open");
            EyeBallMakeUp layer;
            set_up(layer, close_left ? left_closed : points);
            const std::vector<uint8_t> drawn = draw_lens_alone(layer);
            int sides_seen[3] = {0, 0, 0};
            for (const MeshSample& sample : inside(eyeballs, 12)) {
                const int side = side_of(sample);
                // Both sides must be sampled, or the closed-eye check could pass without reaching
                // the left lens.
                ++sides_seen[side];
                const bool closed = close_left && side == 1;
                // The closed left eye expects the plain frame at strength 0; an open eye must also
                // visibly change each sample.
                expect_colour(drawn, sample, lens(sample, kLens, closed, kOpacity), 2);
                if (!closed) expect_changed(drawn, sample, frame_colour(sample));
            }
            EXPECT_GT(sides_seen[1], 0);
            EXPECT_GT(sides_seen[2], 0);
            for (const MeshSample& sample : outside(eyeballs)) {
                const Colour frame = frame_colour(sample);
                // Outside the lens mesh the frame colours stay, and only the alpha cleared by
                // draw_lens_alone remains 0.
                expect_colour(drawn, sample, {frame[0], frame[1], frame[2], 0}, 0);
            }
        }
    });
}

TEST_F(EyeballTest, TheEyeOpeningKeepsTheLensOffEverythingElse) {
    on_gl([&] {
        EyeBallMakeUp layer;
        set_up(layer, points);
        const std::vector<uint8_t> drawn = draw_eyeball(layer);
        // Samples outside the opening mesh must equal the frame exactly.
        for (const MeshSample& sample : outside(opening)) expect_colour(drawn, sample, frame_colour(sample), 0);
        // The opening is cleared and then restored from the background wherever no lens was drawn.
        for (const MeshSample& sample : inside(opening)) expect_colour(drawn, sample, frame_colour(sample), 1);
        // Eyeball samples outside the opening must show the untouched frame, so the lens never
        // shows past the opening.
        for (const MeshSample& sample : inside(eyeballs, 12)) {
            if (!covers(opening, sample)) expect_colour(drawn, sample, frame_colour(sample), 0);
        }
    });
}

TEST_F(EyeballTest, ABrightEyeRegionFadesTheLensToAFifth) {
    on_gl([&] {
        EyeBallMakeUp layer;
        set_up(layer, points);
        const std::vector<uint8_t> drawn = draw_lens_alone(layer);
        int bright = 0;
        for (const MeshSample& sample : inside(eyeballs, 40)) {
            const Colour frame = frame_colour(sample);
            // Only samples whose own luma is at least 0.9 are checked, well above the 0.6
            // threshold on the averaged neighbourhood.
            if (0.299f * frame[0] + 0.587f * frame[1] + 0.114f * frame[2] < 0.9f) continue;
            ++bright;
            // A fifth of the opacity gives a weight of 0.2 × 0.9 = 0.18 toward the lens colour.
            const Rgb faded = mix(rgb(frame), rgb(kLens), 0.2f * kOpacity);
            expect_colour(drawn, sample, rgba(faded, 1), 2);
        }
        // Guards against passing with no bright sample at all.
        EXPECT_GT(bright, 0) << "no sample on the eye white";
    });
}

TEST_F(EyeballTest, AWeakReflectionIsIgnoredAndAStrongOneScreensOverTheLens) {
    const Colour reflection = from_bytes(255, 240, 200, 220);
    on_gl([&] {
        // 0.01 sits on the threshold and is ignored; 0.6 screens the reflection in with weight 0.6
        // × 220/255 ≈ 0.52.
        for (float coef : {0.01f, 0.6f}) {
            SCOPED_TRACE(coef);
            EyeBallMakeUp layer;
            set_up(layer, points);
            layer.set_reflect_texture(solid_texture(reflection));
            layer.set_float_property("eyeball/reflect_coef", coef);
            const std::vector<uint8_t> drawn = draw_lens_alone(layer);
            for (const MeshSample& sample : inside(eyeballs)) {
                expect_colour(drawn, sample, lens(sample, kLens, false, kOpacity, &reflection, coef), 2);
            }
        }
    });
}

TEST_F(EyeballTest, WithoutALensTextureNothingChanges) {
    on_gl([&] {
        EyeBallMakeUp layer;
        set_up(layer, points);
        // The texture is detached from the layer before it is released, so the draw runs with no
        // lens texture. The mesh interior then keeps the frame colours and the alpha 0 left by the
        // clear.
        ae::TextureObject* material = layer.get_material_texture();
        layer.set_material_texture(nullptr);
        material->release(true);
        const std::vector<uint8_t> drawn = draw_lens_alone(layer);
        for (const MeshSample& sample : inside(eyeballs)) {
            const Colour frame = frame_colour(sample);
            expect_colour(drawn, sample, {frame[0], frame[1], frame[2], 0}, 0);
        }
    });
}

TEST_F(EyeLayersTest, EyebrowsTintAndThinByTheMask) {
    struct Case {
        const char* name;
        int blend_mode;
        int shrink_mode;
        Colour mask;
    };
    const Case cases[] = {
        {"tint", 1, 0, from_bytes(0, 0, 0, 255)},
        {"neither tint nor thinning", 0, 0, from_bytes(255, 255, 255, 255)},
        {"thinned and tinted where the mask is full", 1, 1, from_bytes(255, 255, 255, 255)},
        {"a mask of red 0 neither thins nor tints", 1, 1, from_bytes(0, 255, 255, 255)},
    };
    const Colour tint = from_bytes(120, 60, 30, 200);
    const float opacity = 0.9f;
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EyebrowMakeUp layer;
            prepare(layer, brows);
            layer.set_material_texture(solid_texture(tint));
            layer.set_mask_texture(solid_texture(c.mask));
            layer.set_int_uniform("first_blend_mode", c.blend_mode);
            layer.set_int_uniform("first_shrink_mode", c.shrink_mode);
            layer.set_opacity(opacity);
            const std::vector<uint8_t> drawn = render([&] {
                layer.update_thin_positions(points);
                context->set_active_shader_program(layer.get_program());
                layer.draw();
            });
            const std::vector<float>& thin = layer.get_thin_positions();
            for (const MeshSample& sample : inside(brows)) {
                // The mask's red channel k sets both how far the background is displaced and how
                // strongly the result replaces the frame.
                const float k = c.mask[0];
                const float px = (sample.column + 0.5f) / kWidth;
                const float py = (sample.row + 0.5f) / kHeight;
                float tx = 0.0f;
                float ty = 0.0f;
                // Barycentric interpolation of the thinned vertex positions gives the point (tx,
                // ty) for this pixel.
                for (int v = 0; v < 3; ++v) {
                    tx += sample.weights[v] * thin[2 * sample.points[v]];
                    ty += sample.weights[v] * thin[2 * sample.points[v] + 1];
                }
                // With shrink mode 1 the frame is read at p + (p - t) * k, pushed away from the
                // thinned position; with k = 0 that is the pixel itself.
                const Colour bg = c.shrink_mode == 1 ? frame_at(px + (px - tx) * k, py + (py - ty) * k)
                                                     : frame_colour(sample);
                const Rgb tinted = each(rgb(bg), rgb(tint), [](float x, float y) { return x * y; });
                // Tint alpha 200/255 times opacity 0.9 gives a ≈ 0.706, so the tint-only alpha a*a
                // + 1 - a is about 0.79.
                const float a = tint[3] * opacity;
                Colour expected = bg;
                if (c.blend_mode == 1 && c.shrink_mode == 0) expected = rgba(mix(rgb(bg), tinted, a), a * a + 1 - a);
                if (c.blend_mode == 1 && c.shrink_mode == 1) {
                    // Thinned and tinted, the displaced tinted colour is mixed over the frame by k
                    // with alpha k*k + 1 - k. For the red-0 mask, k = 0 leaves the plain frame
                    // with alpha 1.
                    expected = rgba(mix(rgb(frame_colour(sample)), mix(rgb(bg), tinted, a), k), k * k + 1 - k);
                }
                expect_colour(drawn, sample, expected, 3);
            }
            for (const MeshSample& sample : outside(brows)) expect_colour(drawn, sample, frame_colour(sample), 0);
        }
    });
}

TEST_F(EyeLayersTest, AnEyebrowThatCannotDrawLeavesNoAttributeOfItsOwnEnabled) {
    on_gl([&] {
        EyebrowMakeUp layer;
        prepare(layer, brows);
        // The attribute must exist in the linked program, or the enable check below would test
        // nothing.
        const int location = layer.get_program() ? glGetAttribLocation(layer.get_program()->get_program_id(), "thin_position") : -1;
        ASSERT_GE(location, 0);
        // No textures are set, so the layer cannot draw and the frame must stay as it was.
        const std::vector<uint8_t> drawn = render([&] {
            layer.update_thin_positions(points);
            context->set_active_shader_program(layer.get_program());
            layer.draw();
        });
        // Starting at 1 means the check only passes if the query writes 0.
        GLint enabled = 1;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0);
        for (const MeshSample& sample : inside(brows)) expect_colour(drawn, sample, frame_colour(sample), 0);
    });
}

}  // namespace

/*
 * Checks the lips makeup layer against a CPU copy of its shader arithmetic. Each LipsCase names
 * textures and uniform settings. set_up feeds them to a LipsMakeUp layer built on the lips mesh,
 * draw renders it over the synthetic face, and LipsReference recomputes each sampled pixel from
 * the undrawn frame. Pixels away from the mesh must come back byte for byte unchanged. Further
 * tests check the lookup path against a table whose texels code their own position, the dodge
 * blend channel by channel, and that a stopped, unbuilt or texture-less layer leaves the frame
 * alone.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/data/landmark.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"
#include "makeup_fixture.h"
#include "makeup_reference.h"

namespace {

using ae::LipsMakeUp;
using namespace ae::test;

// Settings for one drawing of the layer. The fields are in aggregate-initialisation order, so the
// case tables below fill them by position and leave the rest at these defaults.
struct LipsCase {
    const char* name;
    Colour material;  // the tint, or the single colour of the lookup table
    // Sent as texture_blend_mode. In the reference, 1 makes the material the lips colour and 2
    // multiplies the frame by the material's un-premultiplied colour, covered by its alpha; any
    // other value paints white at full cover.
    int texture_mode = 2;
    // Only the green channel is read, as the coverage a; red and blue play no part in the
    // reference.
    Colour mask = from_bytes(0, 255, 0, 255);
    // Optional overlay; when empty no second texture is set, and second_mode is treated as 0
    // whatever it holds.
    std::optional<Colour> second;
    // 1 mixes the overlay in by its alpha times coverage, 2 colour-dodges with it, 3 screens with
    // it.
    int second_mode = 0;
    // 1 is hydrate, 2 matt, 3 shimmer; shimmer applies only while an overlay blend is active.
    int render_mode = 0;
    std::optional<Colour> correction;  // rgb 0 to 255, w the strength
    // Sent as matt_smooth_intensity: in matt mode, the weight of the matte finish against the
    // contrast finish.
    float smooth = 0.0f;
    float opacity = 1.0f;
    // When true the lips pixels must equal the frame, and the reference is not consulted.
    bool keeps_frame = false;
    // Allowed difference per channel, in byte levels from 0 to 255.
    float tolerance = 2.0f;
};

// The lips shader on the CPU.
struct LipsReference {
    // Held by reference, so a reference must not outlive the case it reads.
    const LipsCase& c;

    // Weighted grey with green counting most; every finish keys its curves on it.
    static float grey(const Rgb& x) { return 0.1f * x[0] + 0.6f * x[1] + 0.3f * x[2]; }
    // Blend toward the tint: 0.90 up to grey 0.65, then a line falling to 0.70 at grey 1,
    // continuous at the join.
    static float level(float g) { return g > 0.65f ? 0.70f + 0.2f / 0.35f * (1 - g) : 0.90f; }
    // Tint weight by brightness: a cubic rise to 0.35 at grey 0.35, a line to 0.8 at 0.6, another
    // to 1.0 at 1. The pieces meet, so grey 0.6 gives 0.8 from either side.
    static float weight(float g) {
        if (g > 0.6f) return 0.8f + 0.2f / 0.4f * (g - 0.6f);
        if (g > 0.35f) return 0.35f + 0.45f / 0.25f * (g - 0.35f);
        return std::pow(g / 0.35f, 3.0f) * 0.35f;
    }
    // Tints src toward lips by weight and level, then applies an overlay-style curve of strength
    // k. k = 0.5 is the identity (2·x·0.5 = x), and keep scales how far k may fall below 0.5, so
    // darkening is damped while brightening is not.
    static Rgb contrast(const Rgb& src, const Rgb& lips, float a, float keep) {
        const float g = grey(src);
        // With a = 1 the strength is the grey itself; with a = 0 it is 0.5, which changes nothing.
        float k = std::clamp(g * a + 0.5f * (1 - a), 0.0f, 1.0f);
        if (k < 0.5f) k = 0.5f - (0.5f - k) * keep;
        const Rgb d = mix(src, mix(src, lips, weight(g)), level(g));
        // Both lambda arguments are d and the second is ignored, making each a per-channel map.
        return each(d, d, [k](float x, float) { return x < 0.5f ? 2 * x * k : 1 - 2 * (1 - x) * (1 - k); });
    }
    // RGB to hue, saturation and value, with hue scaled to 0..1. A grey colour (d = 0) gets hue 0
    // and black gets saturation 0, so neither divides by zero.
    static Rgb hsv(const Rgb& x) {
        const float v = std::max({x[0], x[1], x[2]});
        const float d = v - std::min({x[0], x[1], x[2]});
        float h = 0;
        if (d > 0) {
            // Adding 6 before fmod keeps red-led hues non-negative: (g - b) / d = -1 becomes 5,
            // hue 5/6.
            if (v == x[0]) h = std::fmod((x[1] - x[2]) / d + 6.0f, 6.0f);
            else if (v == x[1]) h = (x[2] - x[0]) / d + 2;
            else h = (x[0] - x[1]) / d + 4;
        }
        return {h / 6.0f, v > 0 ? d / v : 0.0f, v};
    }
    // Inverse of hsv: each channel reads a triangle wave of hue shifted by a third, clamps it to
    // 0..1, pulls it toward 1 as saturation falls, and scales it by value.
    static Rgb from_hsv(const Rgb& h) {
        Rgb out;
        const float offsets[3] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f};
        for (int i = 0; i < 3; ++i) {
            float f = h[0] + offsets[i];
            const float p = std::fabs((f - std::floor(f)) * 6 - 3);
            out[i] = h[2] * mix(1.0f, std::clamp(p - 1, 0.0f, 1.0f), h[1]);
        }
        return out;
    }
    // Same hue as hsv. Lightness is the midpoint of the highest and lowest channels, and the 0.001
    // keeps saturation finite when lightness is 0 or 1.
    static Rgb hsl(const Rgb& x) {
        const float hi = std::max({x[0], x[1], x[2]});
        const float chroma = hi - std::min({x[0], x[1], x[2]});
        const Rgb h = hsv(x);
        const float lightness = hi - chroma * 0.5f;
        return {h[0], chroma / (1 - std::fabs(2 * lightness - 1) + 0.001f), lightness};
    }
    // Inverse of hsl: per-channel hue ramps, centred on 0.5, are scaled by chroma, offset by
    // lightness and clamped to 0..1.
    static Rgb from_hsl(const Rgb& h) {
        const float x = 6 * h[0];
        const Rgb t = {std::clamp(std::fabs(x - 3) - 1, 0.0f, 1.0f), std::clamp(2 - std::fabs(x - 2), 0.0f, 1.0f),
                       std::clamp(2 - std::fabs(x - 4), 0.0f, 1.0f)};
        const float chroma = (1 - std::fabs(2 * h[2] - 1)) * h[1];
        return each(t, t, [&](float v, float) { return std::clamp((v - 0.5f) * chroma + h[2], 0.0f, 1.0f); });
    }

    // Contrast finish with darkening damped to a tenth, blended in by coverage.
    Rgb hydrate(const Rgb& src, const Rgb& lips, float a) const { return mix(src, contrast(src, lips, a, 0.1f), a); }
    // Matt finish. A matte tint is made from lips times a warm tone that weighs more on dark
    // pixels, drawn back toward the plain tint by sqrt(grey). It is blended with the half-damped
    // contrast finish by the smooth setting, then by coverage.
    Rgb matt(const Rgb& src, const Rgb& lips, float a) const {
        const float g = grey(src);
        const Rgb p = mix(src, Rgb{0.98f, 0.9f, 0.88f}, 0.1f * (1 - g));
        const Rgb matte = mix(src, mix(src, mix(each(lips, p, [](float x, float y) { return x * y; }), lips, std::sqrt(g)), level(g)), a);
        return mix(src, mix(contrast(src, lips, a, 0.5f), matte, c.smooth), a);
    }
    // Raises the lightness of lips by z, a bump peaking at mesh u = 0.5 and scaled by the
    // overlay's red squared, sqrt(grey) and coverage. At u = 0 the bump is exp(-5), about 0.007 of
    // its peak.
    Rgb shimmer(const Rgb& src, const Rgb& lips, const Rgb& sc, float a, float u) const {
        const float w = std::exp(-(u - 0.5f) * (u - 0.5f) / 0.05f);
        const float z = sc[0] * sc[0] * w * std::sqrt(grey(src)) * a;
        Rgb h = hsl(each(lips, lips, [&](float x, float) { return x + z * a * x; }));
        // The raise is capped so lightness stays within 1.
        h[2] = std::min(h[2] + z, 1.0f);
        return mix(src, from_hsl(h), a);
    }

    // The frame after the layer: rgb over the frame with the mask's coverage.
    Colour operator()(const Colour& frame, float u) const {
        const Rgb bg = rgb(frame);
        // At zero coverage the final mix returns the frame whatever the steps between produce.
        const float a = c.mask[1];
        Rgb f = bg;
        float strength = 1.0f;
        if (a > 0) {
            Rgb lips{1, 1, 1};
            float la = 1;
            if (c.texture_mode == 1) {
                // The table in these cases is one colour throughout, so any lookup gives the
                // material colour.
                lips = rgb(c.material);
                if (c.correction) {
                    Rgb h = hsv(lips);
                    const Rgb k = hsv(scaled(rgb(*c.correction), 1.0f / 256.0f));
                    // Keeps the correction's hue. Saturation moves from the correction's toward
                    // the tint's own as the tint's saturation grows, and value moves toward the
                    // correction's as the tint brightens.
                    h = {k[0], mix(k[1], h[1], h[1]), mix(h[2], k[2], h[2])};
                    lips = from_hsv(h);
                    // The correction's w then scales opacity, so the case with w = 0.5 shows the
                    // corrected colour at half strength.
                    strength = (*c.correction)[3];
                }
            } else if (c.texture_mode == 2) {
                const Colour& t = c.material;
                // The material's rgb is divided by its alpha, clamped to 1, and multiplies the
                // frame. For (90, 200, 40, 128), green gives 200/128, clamped to 1, so the frame's
                // green passes through.
                lips = each(bg, rgb(t), [&](float x, float y) { return x * std::clamp(y / t[3], 0.0f, 1.0f); });
                la = t[3];
            }
            // Material alpha times coverage sets how much of the tint replaces the frame.
            f = mix(bg, lips, la * a);
        }
        // The second mode counts only when an overlay exists.
        const int second_mode = c.second ? c.second_mode : 0;
        const Rgb t = c.second ? rgb(*c.second) : Rgb{};
        if (second_mode == 1) f = mix(f, t, (*c.second)[3] * a);
        if (second_mode == 2) {
            // Dodge with the overlay scaled by coverage. A channel at 1 (within 0.001) is set to
            // 1; any other divides the colour by 1 - y, capped at 1, so y = 0.5 about doubles it
            // and y = 0 leaves it.
            f = each(f, scaled(t, a), [](float x, float y) {
                return (y > 0.999f && y < 1.001f) ? y : std::min(x / (1 - y), 1.0f);
            });
        }
        // Screen, 1 - (1 - x)(1 - y), with the overlay not scaled by coverage.
        if (second_mode == 3) f = each(f, t, [](float x, float y) { return 1 - (1 - x) * (1 - y); });
        if (c.render_mode == 1) f = hydrate(bg, f, a);
        if (c.render_mode == 2) f = matt(bg, f, a);
        // Shimmer starts from the hydrated colour and needs an overlay, whose colour t sets its
        // strength.
        if (c.render_mode == 3 && second_mode > 0) f = shimmer(bg, hydrate(bg, f, a), t, a, u);
        // Opacity times correction strength blends the painted colour back toward the frame.
        f = mix(bg, f, c.opacity * strength);
        // Coverage blends once more, and the result is expected fully opaque.
        return rgba(mix(bg, f, a), 1.0f);
    }
};

// A 256-texel colour table whose texels say where they are: red and green climb four levels a
// texel across and up each 64-texel tile, blue names the tile (16 levels a tile). A lookup that
// reads another tile, or another place in the right one, comes out in another colour.
constexpr int kTableSide = 256;
std::vector<uint8_t> gradient_table() {
    std::vector<uint8_t> texels(static_cast<size_t>(kTableSide) * kTableSide * 4);
    for (int y = 0; y < kTableSide; ++y) {
        for (int x = 0; x < kTableSide; ++x) {
            uint8_t* t = &texels[(static_cast<size_t>(y) * kTableSide + x) * 4];
            t[0] = static_cast<uint8_t>((x % 64) * 4);
            t[1] = static_cast<uint8_t>((y % 64) * 4);
            // The tile index (y / 64) * 4 + x / 64 runs 0 to 15, so blue steps 0, 16, ..., 240.
            // Texel (70, 130) is tile 9 and reads (24, 8, 144).
            t[2] = static_cast<uint8_t>(((y / 64) * 4 + x / 64) * 16);
            t[3] = 255;
        }
    }
    return texels;
}

// The table sampled linearly at (x, y) in 0 to 1, row 0 at y = 0 as uploaded.
Rgb table_at(const std::vector<uint8_t>& texels, float x, float y) {
    // Subtracting half a texel puts texel centres on whole numbers, as linear filtering does.
    // Neighbours past an edge clamp to the border texel.
    const float fx = x * kTableSide - 0.5f;
    const float fy = y * kTableSide - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    auto texel = [&](int column, int row) {
        column = std::clamp(column, 0, kTableSide - 1);
        row = std::clamp(row, 0, kTableSide - 1);
        const uint8_t* t = &texels[(static_cast<size_t>(row) * kTableSide + column) * 4];
        return Rgb{t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f};
    };
    const Rgb top = mix(texel(x0, y0), texel(x0 + 1, y0), fx - x0);
    const Rgb bottom = mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx - x0);
    return mix(top, bottom, fy - y0);
}

// The lookup of `c` as the lips shader makes it: blue picks two of 16 slices laid out 4 x 4, red
// and green the place within each, the two mixed by the blue between them.
Rgb table_lookup(const std::vector<uint8_t>& texels, const Rgb& c) {
    // Blue 0..1 gives a slice position 0..15. Blue 0.5 gives 7.5, which mixes slices 7 and 8 half
    // and half.
    const float b = c[2] * 15.0f;
    auto slice = [&](float n) {
        // Slice n sits at row n / 4, column n mod 4: slice 7 is row 1, column 3, and slice 8 is
        // row 2, column 0.
        const float row = std::clamp(std::floor(n * 0.25f), 0.0f, 4.0f);
        const float column = std::clamp(n - 4 * row, 0.0f, 4.0f);
        // Within each quarter-wide tile, red and green are placed by 0.0078125 (2/256) plus
        // 0.234375 (60/256) times the channel. The y coordinate is flipped because the table's row
        // 0 is at y = 0.
        return table_at(texels, 0.25f * column + 0.0078125f + 0.234375f * c[0],
                        1 - (0.25f * row + 0.0078125f + 0.234375f * c[1]));
    };
    return mix(slice(std::floor(b)), slice(std::ceil(b)), b - std::floor(b));
}

// Adds the lips mesh to the shared makeup fixture.
class LipsMakeUpTest : public MakeupGLTest {
protected:
    // The base fixture sets the face up first, then the landmark store fills the lips mesh's
    // indices and texture coordinates.
    void SetUp() override {
        MakeupGLTest::SetUp();
        ae::LandMark::get_instance()->get_mesh_type2(lips.indices, lips.texcoords);
    }
    // A layer with the case's textures and settings, its program built and its buffers set.
    void set_up(LipsMakeUp& layer, const LipsCase& c) {
        // Program and buffers come first, then the textures and uniforms.
        prepare(layer, lips);
        layer.set_material_texture(solid_texture(c.material));
        layer.set_mask_texture(solid_texture(c.mask));
        // With no overlay, no second texture is set at all.
        if (c.second) layer.set_second_texture(solid_texture(*c.second));
        layer.set_int_uniform("texture_blend_mode", c.texture_mode);
        layer.set_int_uniform("second_texture_blend_mode", c.second_mode);
        layer.set_int_uniform("lipstick_render_mode", c.render_mode);
        layer.set_float_uniform("matt_smooth_intensity", c.smooth);
        // Correction is switched on only when the case has one; its rgb goes in as 0..255 with the
        // strength as the fourth component.
        if (c.correction) {
            layer.set_int_uniform("lut_correction_enabled", 1);
            layer.set_vector_property("lut_correction_color",
                                      {(*c.correction)[0], (*c.correction)[1], (*c.correction)[2], (*c.correction)[3]});
        }
        layer.set_opacity(c.opacity);
    }

    // Filled once in SetUp and shared by every case of a test.
    Mesh lips;
};

TEST_F(LipsMakeUpTest, PaintsTheLipsAsTheShaderFormulasSayAndNothingElse) {
    const Colour dark_red = from_bytes(180, 60, 80, 255);
    // In the cases that keep the frame the arithmetic is exact: an opaque white tint multiplies
    // the frame by 1, and zero green coverage is weighted out. The finishes get a tolerance of 3
    // levels.
    const LipsCase cases[] = {
        {"opaque white tint", from_bytes(255, 255, 255, 255), 2, from_bytes(0, 255, 0, 255), {}, 0, 0, {}, 0, 1, true},
        {"tint", dark_red},
        {"half-transparent tint at half opacity", from_bytes(90, 200, 40, 128), 2, from_bytes(0, 200, 0, 255), {}, 0, 0,
         {}, 0, 0.5f},
        {"mask green 0 keeps the lips where red is 1", dark_red, 2, from_bytes(255, 0, 0, 255), {}, 0, 0, {}, 0, 1,
         true},
        {"correction takes its hue at half opacity", from_bytes(200, 120, 100, 255), 1, from_bytes(0, 255, 0, 255), {},
         0, 0, Colour{255, 0, 0, 0.5f}},
        {"second image over", dark_red, 2, from_bytes(0, 255, 0, 255), from_bytes(20, 40, 220, 128), 1},
        {"dodge: 1.0 sets the channel, 0.5 doubles it", from_bytes(255, 255, 255, 255), 2, from_bytes(0, 255, 0, 255),
         from_bytes(255, 128, 0, 255), 2},
        {"screen", dark_red, 2, from_bytes(0, 255, 0, 255), from_bytes(60, 60, 60, 255), 3},
        {"render mode 3 without a second image applies no finish", from_bytes(255, 255, 255, 255), 2,
         from_bytes(0, 255, 0, 255), {}, 0, 3, {}, 0, 1, true},
        {"hydrate", dark_red, 2, from_bytes(0, 255, 0, 255), {}, 0, 1, {}, 0, 1, false, 3},
        {"matt", dark_red, 2, from_bytes(0, 255, 0, 255), {}, 0, 2, {}, 0.5f, 1, false, 3},
        {"shimmer", dark_red, 2, from_bytes(0, 255, 0, 255), from_bytes(230, 230, 230, 255), 3, 3, {}, 0, 1, false, 3},
    };
    on_gl([&] {
        for (const LipsCase& c : cases) {
            SCOPED_TRACE(c.name);
            LipsMakeUp layer;
            set_up(layer, c);
            // Each case gets a fresh layer, so settings do not carry over between cases.
            const std::vector<uint8_t> drawn = draw(layer);
            const LipsReference reference{c};
            // Inside samples come from the largest triangles first, and their u feeds the shimmer
            // bump.
            for (const MeshSample& sample : inside(lips)) {
                const Colour frame = frame_colour(sample);
                expect_colour(drawn, sample, c.keeps_frame ? frame : reference(frame, sample.u), c.tolerance);
                // Cases that paint must also move some channel by more than four levels, so a
                // reference that happens to equal the frame cannot pass.
                if (!c.keeps_frame) expect_changed(drawn, sample, frame);
            }
            // Grid pixels kept a margin away from the mesh must match the frame exactly.
            for (const MeshSample& sample : outside(lips)) expect_colour(drawn, sample, frame_colour(sample), 0);
        }
    });
}

TEST_F(LipsMakeUpTest, LookupReadsTheTablePlaceTheLipColourNames) {
    const std::vector<uint8_t> table = gradient_table();
    on_gl([&] {
        LipsMakeUp layer;
        // A solid material lets set_up run as usual; it is then swapped for the gradient table.
        set_up(layer, {"table", from_bytes(0, 0, 0, 255), 1});
        ae::TextureObject* solid = layer.get_material_texture();
        ae::TextureObject* gradient = nullptr;
        ASSERT_TRUE(ae::upload_rgba_texture(table.data(), kTableSide, kTableSide, gradient));
        layer.set_material_texture(gradient);
        // The solid texture is released only after the layer has been given the gradient.
        solid->release(true);
        const std::vector<uint8_t> drawn = draw(layer);
        // Full coverage and opacity: the lips are the looked-up colour itself.
        for (const MeshSample& sample : inside(lips, 16)) {
            expect_colour(drawn, sample, rgba(table_lookup(table, rgb(frame_colour(sample))), 1.0f), 2.0f);
        }
    });
}

TEST_F(LipsMakeUpTest, DodgeSetsAFullChannelToOneAndDoublesAHalfOne) {
    on_gl([&] {
        // With the overlay (255, 128, 0), red must become exactly 1, green roughly doubles up to
        // 1, and blue stays the frame's.
        LipsCase dodge{"dodge", from_bytes(255, 255, 255, 255), 2, from_bytes(0, 255, 0, 255),
                       from_bytes(255, 128, 0, 255), 2};
        LipsMakeUp layer;
        set_up(layer, dodge);
        const std::vector<uint8_t> drawn = draw(layer);
        for (const MeshSample& sample : inside(lips)) {
            const Colour frame = frame_colour(sample);
            const Colour out = pixel(drawn, sample);
            EXPECT_FLOAT_EQ(out[0], 1.0f);
            // 128/255 ≈ 0.502 divides by about 0.498, so the doubling holds within 3 levels.
            EXPECT_NEAR(out[1] * 255, std::min(2.0f * frame[1], 1.0f) * 255, 3);
            EXPECT_NEAR(out[2] * 255, frame[2] * 255, 1);
        }
    });
}

TEST_F(LipsMakeUpTest, WithoutMaskOrColourOrWhenStoppedNothingIsDrawn) {
    struct Case {
        const char* name;
        // Changes one thing on an otherwise complete layer; the lambdas below capture nothing, so
        // they convert to this pointer.
        void (*spoil)(LipsMakeUp&);
    };
    const Case cases[] = {
        {"stopped", [](LipsMakeUp& layer) { layer.set_play_state(ae::BaseMakeUp::kStopped); }},
        {"no mask", [](LipsMakeUp& layer) {
             // The pointer is read before it is cleared so the texture can still be released.
             ae::TextureObject* mask = layer.get_mask_texture();
             layer.set_mask_texture(nullptr);
             mask->release(true);
         }},
        {"no colour", [](LipsMakeUp& layer) {
             ae::TextureObject* material = layer.get_material_texture();
             layer.set_material_texture(nullptr);
             material->release(true);
         }},
    };
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LipsMakeUp layer;
            set_up(layer, {"dark", from_bytes(120, 20, 40, 255)});
            c.spoil(layer);
            const std::vector<uint8_t> drawn = draw(layer);
            for (const MeshSample& sample : inside(lips)) expect_colour(drawn, sample, frame_colour(sample), 0);
        }
        // A layer whose program was never made is skipped like a stopped one.
        LipsMakeUp unbuilt;
        unbuilt.set_material_texture(solid_texture(from_bytes(120, 20, 40, 255)));
        unbuilt.set_mask_texture(solid_texture(from_bytes(0, 255, 0, 255)));
        // prepare was never called on this layer, so it has no program.
        EXPECT_EQ(unbuilt.get_program(), nullptr);
        const std::vector<uint8_t> drawn = draw(unbuilt);
        for (const MeshSample& sample : inside(lips)) expect_colour(drawn, sample, frame_colour(sample), 0);
    });
}

}  // namespace

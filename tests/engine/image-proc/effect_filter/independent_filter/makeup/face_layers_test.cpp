/*
 * Checks the face-wide makeup layers (cheeks, highlight and face cover) by drawing each over the
 * fixture's frame inside on_gl and comparing sampled pixels with reference formulas. SetUp loads
 * the face mesh and the cover mesh from the LandMark singleton. expect_drawn applies a per-colour
 * expectation to every sample inside a mesh and requires samples outside to match the frame
 * exactly. The cheek tests also set DrivenClock to step through a texture sequence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/data/landmark.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/cheeks_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/face_cover.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/highlight_makeup.h"
#include "makeup_fixture.h"
#include "makeup_reference.h"

namespace {

using ae::CheeksMakeUp;
using ae::FaceCover;
using ae::HighLightMakeUp;
using ae::TextureObject;
using namespace ae::test;

// The highlight's screen weighs the texture by its alpha twice.
Rgb highlight_screen(const Rgb& b, const Colour& s) {
    // The texture colour is scaled by its alpha before the screen, and the screened result is
    // mixed in by alpha again; a white texture at alpha 0.5 screens with 0.5 and is then applied
    // at half weight.
    return mix(b, each(b, scaled(rgb(s), s[3]), [](float x, float y) { return 1 - (1 - x) * (1 - y); }), s[3]);
}

class FaceLayersTest : public MakeupGLTest {
protected:
    void SetUp() override {
        MakeupGLTest::SetUp();
        ae::LandMark::get_instance()->get_mesh_type0(face.indices, face.texcoords);
        ae::LandMark::get_instance()->get_face_cover_mesh(cover.indices, cover.texcoords);
    }
    // Checks the drawn frame inside the mesh against `expected` of the frame's colour there, and
    // that nothing outside the mesh changed.
    template <typename Expected>
    void expect_drawn(const std::vector<uint8_t>& drawn, const Mesh& mesh, Expected expected, float tolerance = 2) {
        for (const MeshSample& sample : inside(mesh)) {
            expect_colour(drawn, sample, expected(frame_colour(sample)), tolerance);
        }
        for (const MeshSample& sample : outside(mesh)) expect_colour(drawn, sample, frame_colour(sample), 0);
    }

    Mesh face;
    Mesh cover;
};

TEST_F(FaceLayersTest, CheeksMultiplyTheFrameByTheirTextureAtTheirOpacity) {
    struct Case {
        const char* name;
        Colour material;
        float opacity;
        float kept;  // the share of each colour that stays
    };
    // kept is 1 - opacity + opacity × grey, so mid grey at half opacity keeps 0.5 + 0.5 × 0.502 ≈
    // 0.751 of each channel.
    const Case cases[] = {
        {"opaque white", from_bytes(255, 255, 255, 255), 1.0f, 1.0f},
        {"mid grey at half opacity", from_bytes(128, 128, 128, 255), 0.5f, 0.5f + 0.5f * 128 / 255.0f},
        {"black at full opacity", from_bytes(0, 0, 0, 255), 1.0f, 0.0f},
    };
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CheeksMakeUp layer;
            prepare(layer, face);
            layer.set_material_texture(solid_texture(c.material));
            layer.set_opacity(c.opacity);
            expect_drawn(draw(layer), face, [&](const Colour& frame) {
                return Colour{frame[0] * c.kept, frame[1] * c.kept, frame[2] * c.kept, 1.0f};
            });
        }
    });
}

TEST_F(FaceLayersTest, CheeksShowTheirSequenceByTheWallClockInsteadOfTheTextureUntilItIsReset) {
    DrivenClock clock;
    const Colour material = from_bytes(128, 128, 128, 255);
    const Colour frames[] = {from_bytes(250, 20, 20, 255), from_bytes(20, 250, 20, 255), from_bytes(20, 20, 250, 255)};
    on_gl([&] {
        CheeksMakeUp layer;
        prepare(layer, face);
        layer.set_material_texture(solid_texture(material));
        // With a 100 ms interval, the expected frame stays first at 100 ms, turns to the second at
        // 101, the third at 202, and wraps to the first at 303; each sequence frame replaces the
        // output outright.
        layer.set_sequence_interval(100);
        for (const Colour& frame : frames) layer.add_sequence_frame(solid_texture(frame));
        struct Step {
            long long at;
            int frame;
        };
        for (const Step& step : {Step{0, 0}, Step{100, 0}, Step{101, 1}, Step{150, 1}, Step{202, 2}, Step{303, 0}}) {
            SCOPED_TRACE(step.at);
            // The next draw runs at the time set on the static clock value.
            DrivenClock::milliseconds = step.at;
            expect_drawn(draw(layer), face, [&](const Colour&) { return frames[step.frame]; });
        }
        // Resetting releases the sequence, so no frame is current and the layer falls back to
        // multiplying by its material texture.
        layer.reset_sequence(0);
        EXPECT_EQ(layer.current_sequence_frame(), nullptr);
        expect_drawn(draw(layer), face, [&](const Colour& frame) { return rgba(blend_multiply(rgb(frame), material), 1); });
        // Frames added again start from their own first frame, not from the one released.
        layer.add_sequence_frame(solid_texture(frames[1]));
        expect_drawn(draw(layer), face, [&](const Colour&) { return frames[1]; });
    });
}

TEST_F(FaceLayersTest, CheeksSequenceOverABackgroundImageComposesBothPremultiplied) {
    const Colour backdrop = from_bytes(200, 160, 120, 200);
    const Colour frame_colour = from_bytes(40, 90, 240, 100);
    const float opacity = 0.8f;
    on_gl([&] {
        CheeksMakeUp layer;
        prepare(layer, face);
        layer.set_opacity(opacity);
        layer.add_sequence_frame(solid_texture(frame_colour));
        layer.set_sequence_background_texture(solid_texture(backdrop));
        expect_drawn(draw(layer), face, [&](const Colour& frame) {
            const float a1 = backdrop[3] * opacity;
            const float a2 = frame_colour[3] * opacity;
            // The backdrop multiplied with the frame enters at a1 = 0.8 × 200/255 ≈ 0.627 and the
            // sequence frame at a2 = 0.8 × 100/255 ≈ 0.314. Their joint alpha is about 0.744, and
            // the remaining 1 - alpha shows the frame.
            const float alpha = a1 + a2 - a1 * a2;
            Colour out{0, 0, 0, 1};
            for (int i = 0; i < 3; ++i) {
                const float c1 = frame[i] * backdrop[i];
                out[i] = c1 * a1 + frame_colour[i] * a2 - c1 * a1 * a2 + frame[i] * (1 - alpha);
            }
            return out;
        });
    });
}

TEST_F(FaceLayersTest, HighlightBlendsItsTexturesInTurnAndMixesByOpacity) {
    struct Case {
        const char* name;
        int first;
        int second;
        bool with_second;
        Rgb (*expected)(const Rgb& frame, const Colour& s1, const Colour& s2);
    };
    // Mode 5, a mix in the eye layer, leaves the highlight unchanged, and a second mode without a
    // second texture is skipped.
    const Case cases[] = {
        {"both modes 0", 0, 0, true, [](const Rgb& b, const Colour&, const Colour&) { return b; }},
        {"multiply", 1, 0, false, [](const Rgb& b, const Colour& s, const Colour&) { return blend_multiply(b, s); }},
        {"screen", 2, 0, false, [](const Rgb& b, const Colour& s, const Colour&) { return highlight_screen(b, s); }},
        {"lighten", 3, 0, false, [](const Rgb& b, const Colour& s, const Colour&) { return blend_lighten(b, s); }},
        {"soft light", 4, 0, false, [](const Rgb& b, const Colour& s, const Colour&) { return blend_soft_light(b, s); }},
        {"mode 5 adds nothing", 5, 0, false, [](const Rgb& b, const Colour&, const Colour&) { return b; }},
        {"second mode without a second texture adds nothing", 1, 2, false,
         [](const Rgb& b, const Colour& s, const Colour&) { return blend_multiply(b, s); }},
        {"lighten then soft light", 3, 4, true,
         [](const Rgb& b, const Colour& s, const Colour& t) { return blend_soft_light(blend_lighten(b, s), t); }},
    };
    const Colour first = from_bytes(230, 150, 90, 200);
    const Colour second = from_bytes(40, 200, 160, 180);
    const float opacity = 0.75f;
    on_gl([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            HighLightMakeUp layer;
            prepare(layer, face);
            layer.set_material_texture(solid_texture(first));
            if (c.with_second) layer.set_second_texture(solid_texture(second));
            layer.set_int_property("highlight/first_blend_mode", c.first);
            layer.set_int_property("highlight/second_blend_mode", c.second);
            layer.set_opacity(opacity);
            expect_drawn(draw(layer), face, [&](const Colour& frame) {
                // Whatever the blends give is mixed over the frame by opacity 0.75, and the result
                // is opaque.
                return rgba(mix(rgb(frame), c.expected(rgb(frame), first, second), opacity), 1);
            });
        }
        // Without a material texture, mode 1 must leave the frame exactly as it was.
        HighLightMakeUp bare;
        prepare(bare, face);
        bare.set_int_property("highlight/first_blend_mode", 1);
        expect_drawn(draw(bare), face, [](const Colour& frame) { return frame; }, 0);
    });
}

TEST_F(FaceLayersTest, CoverLaysItsImageOverTheFaceWhateverTheOpacity) {
    on_gl([&] {
        for (const Colour& image_colour : {from_bytes(30, 200, 90, 255), from_bytes(250, 10, 120, 128)}) {
            FaceCover layer;
            prepare(layer, cover);
            layer.set_material_texture(solid_texture(image_colour));
            // Opacity 0 must not weaken the cover.
            layer.set_opacity(0.0f);
            // One blend for colour and alpha: a translucent image also lowers the frame's alpha.
            const float a = image_colour[3];
            expect_drawn(draw(layer), cover, [&](const Colour& frame) {
                // For alpha 128/255 ≈ 0.502, the output alpha is 0.252 + 0.498 ≈ 0.75.
                return rgba(mix(rgb(frame), rgb(image_colour), a), a * a + (1 - a));
            });
        }
        // Without an image, the cover leaves the frame exactly unchanged.
        FaceCover bare;
        prepare(bare, cover);
        expect_drawn(draw(bare), cover, [](const Colour& frame) { return frame; }, 0);
    });
}

}  // namespace

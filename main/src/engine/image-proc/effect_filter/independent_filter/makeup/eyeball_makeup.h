// The coloured-lens layer: paints the eyeballs from its texture with an optional reflection, only
// inside the eye opening (the eye-only sub-layer clears and then restores the opening's alpha
// around it), hides a lens on a closed eye and fades it over a very bright eye region.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeonly_makeup.h"

namespace ae {

class EyeBallMakeUp : public BaseMakeUp {
public:
    EyeBallMakeUp();
    ~EyeBallMakeUp() override;

    // These reach the eye-only sub-layer as well.
    void init_program() override;
    void set_vertex_buffer(unsigned buffer) override;
    void set_background_texture(TextureObject* texture) override;
    // Also uploads the per-point side flags and the sub-layer's eye-opening mesh.
    void set_texcoord_buffer(unsigned buffer) override;

    // Both take ownership, after the caller has dealt with the previous texture.
    void set_reflect_texture(TextureObject* texture) { _reflection = texture; }
    TextureObject* get_reflect_texture() const { return _reflection; }
    void set_eye_mask_texture(TextureObject* texture) { _eye_only->set_material_texture(texture); }
    TextureObject* get_eye_mask_texture() const { return _eye_only->get_material_texture(); }

    // "eyeball/blend_mode", "eyeball/reflective_blend_mode", "eyeball/is_mix_bg_color"; other keys
    // do nothing.
    void set_int_property(const std::string& key, int value);
    // "eyeball/reflect_coef", "eyeball/opacity_scale"; other keys do nothing.
    void set_float_property(const std::string& key, float value);

    // How open each eye is, from the frame's dense face points: lid distance over the length of
    // the nose bridge, at most 1. Below 0.2 an eye counts as closed.
    void update_eye_open(const std::vector<float>& points);
    float get_left_eye_open_coef() const { return _left_eye_open; }
    float get_right_eye_open_coef() const { return _right_eye_open; }

    void clear_eye_region();
    void draw_with_eye_mask();

protected:
    bool bind_textures() override;
    bool bind_buffers() override;
    bool set_uniforms() override;
    bool apply_blend() override;

private:
    void _build_side_flags();

    std::unique_ptr<EyeonlyMakeUp> _eye_only;
    TextureObject* _reflection = nullptr;
    int _blend_mode = 0;
    int _reflective_blend_mode = -1;
    int _mix_background = 0;
    float _opacity_scale = 1.0f;
    float _reflect_coef = 0.0f;
    float _left_eye_open = 1.0f;
    float _right_eye_open = 1.0f;
    unsigned _side_flag_buffer = 0;
};

}  // namespace ae

// The lipstick layer: a lip mask decides where and how strongly the lips are painted; the colour
// comes from a lookup table applied to the camera image (optionally pulled towards a standard
// colour) or from a tint image, a second image may be laid over it (alpha, dodge or screen), and
// a finish (hydrate, matt, or hydrate with shimmer) shapes the gloss.
#pragma once

#include <map>
#include <string>

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"
#include "engine/math/vector4.h"

namespace ae {

class LipsMakeUp : public BaseMakeUp {
public:
    LipsMakeUp();
    ~LipsMakeUp() override;

    void init_program() override;

    // Both take ownership, after the caller has dealt with the previous texture.
    void set_mask_texture(TextureObject* texture) { _mask = texture; }
    TextureObject* get_mask_texture() const { return _mask; }
    void set_second_texture(TextureObject* texture) { _second = texture; }
    TextureObject* get_second_texture() const { return _second; }

    // Each entry is sent as "u_" + name at every draw.
    void set_int_uniform(const std::string& name, int value) { _int_uniforms[name] = value; }
    void set_float_uniform(const std::string& name, float value) { _float_uniforms[name] = value; }
    // Only "lut_correction_color" (rgb 0 to 255, w the strength) is known; other names do nothing.
    void set_vector_property(const std::string& name, Vector4 value);
    void reset_lut_correction();
    // 0 for a name never set.
    int get_int_uniform(const std::string& name) const {
        const auto found = _int_uniforms.find(name);
        return found == _int_uniforms.end() ? 0 : found->second;
    }
    Vector4 get_lut_correction_color() const { return _lut_correction_color; }

protected:
    bool bind_textures() override;
    bool set_uniforms() override;
    bool apply_blend() override;

private:
    TextureObject* _mask = nullptr;
    TextureObject* _second = nullptr;
    std::map<std::string, int> _int_uniforms;
    std::map<std::string, float> _float_uniforms;
    Vector4 _lut_correction_color;
};

}  // namespace ae

// The eyebrow layer: tints the brows by multiplying the frame with its texture, and can make them
// look thinner by sampling the frame through a copy of the face points whose brow outlines are
// pulled together, weighted by a mask.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

namespace ae {

class EyebrowMakeUp : public BaseMakeUp {
public:
    EyebrowMakeUp();
    ~EyebrowMakeUp() override;

    void init_program() override;

    // Each entry is sent as "u_" + name ("first_blend_mode", "first_shrink_mode").
    void set_int_uniform(const std::string& name, int value) { _int_uniforms[name] = value; }
    // Takes ownership, after the caller has dealt with the previous texture.
    void set_mask_texture(TextureObject* texture) { _mask = texture; }
    TextureObject* get_mask_texture() const { return _mask; }

    // Copies the face points with both brows thinned into the layer's own buffer; called before
    // every draw. The points themselves are not changed.
    void update_thin_positions(const std::vector<float>& points);
    const std::vector<float>& get_thin_positions() const { return _thin_positions; }

protected:
    bool bind_textures() override;
    bool set_uniforms() override;
    bool apply_blend() override;

private:
    std::map<std::string, int> _int_uniforms;
    TextureObject* _mask = nullptr;
    unsigned _thin_buffer = k_no_buffer;
    std::vector<float> _thin_positions;
};

}  // namespace ae

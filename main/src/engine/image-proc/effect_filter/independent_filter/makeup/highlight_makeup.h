// The highlight layer: brightens or shapes the face with up to two textures, each laid over the
// frame with a blend mode of its own, the result mixed in by the layer's opacity.
#pragma once

#include <string>

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

namespace ae {

class HighLightMakeUp : public BaseMakeUp {
public:
    ~HighLightMakeUp() override;

    void init_program() override;

    // Takes ownership, after the caller has dealt with the previous texture.
    void set_second_texture(TextureObject* texture) { _second = texture; }
    TextureObject* get_second_texture() const { return _second; }
    // "highlight/first_blend_mode" and "highlight/second_blend_mode"; other keys do nothing.
    void set_int_property(const std::string& key, int value);

protected:
    bool bind_textures() override;
    bool set_uniforms() override;
    bool apply_blend() override;

private:
    TextureObject* _second = nullptr;
    int _first_blend_mode = 0;
    int _second_blend_mode = 0;
};

}  // namespace ae

// An output drawn into a caller-owned texture through a pooled framebuffer.
#pragma once

#include "engine/filter_framework/target_view.h"

namespace ae {

class TargetTexture : public TargetView {
public:
    TargetTexture(FillMode fill_mode, TextureObject* texture);
    ~TargetTexture() override;

    void set_texture_object(TextureObject* texture);
    TextureObject* get_texture_object() const { return _texture_object; }
    void update(long long pts) override;
    // The output size always follows the texture's.
    void prepare_framebuffer() override;

private:
    TextureObject* _texture_object = nullptr;
};

}  // namespace ae

// The consuming side of the frame graph: a node that collects input textures by index and draws
// once it has enough of them.
#pragma once

#include <map>
#include <set>

#include "engine/filter_framework/rotation_mode.h"
#include "engine/gl_objects/ref.h"

namespace ae {

class OnUpdatedCallback;
class TextureObject;

class Target : public virtual Ref {
public:
    struct InputTextureObjectInfo {
        TextureObject* texture = nullptr;  // one reference held by the target
        RotationMode rotation = ROTATION_NONE;
        int index = 0;
        // A sticky input stays across frames and counts as present with or without a texture.
        bool sticky = false;
    };

    explicit Target(int input_count);
    ~Target() override;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    virtual void set_input_texture_object(TextureObject* texture, RotationMode rotation, int index);
    virtual void set_input_texture_object(TextureObject* texture, bool sticky, RotationMode rotation, int index);
    virtual void on_size_changed(int width, int height);
    // True once the sticky inputs plus the inputs holding a texture reach the input count.
    virtual bool is_prepared() const;
    // Drops the textures of the non-sticky inputs; the entries themselves stay.
    virtual void un_prepare();
    virtual void update(long long pts);
    // The number of sources already feeding this target.
    virtual int get_next_available_texture_index() const;

    void add_on_updated_callback(OnUpdatedCallback* callback);
    void remove_on_updated_callback(OnUpdatedCallback* callback);
    // Tells every feeding source, in ascending address order, that this frame's inputs are consumed.
    void notify_updated();

    int get_input_count() const { return _input_count; }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    const std::map<int, InputTextureObjectInfo>& get_input_textures() const { return _input_textures; }

protected:
    std::set<OnUpdatedCallback*> _on_updated_callbacks;
    std::map<int, InputTextureObjectInfo> _input_textures;
    int _input_count;
    int _width = 0;
    int _height = 0;
};

}  // namespace ae

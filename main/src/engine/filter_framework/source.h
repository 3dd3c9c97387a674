// The producing side of the frame graph: a node that hands its output texture to its targets once
// per frame, in ascending target address order.
#pragma once

#include <map>
#include <mutex>

#include "engine/filter_framework/rotation_mode.h"
#include "engine/gl_objects/ref.h"

namespace ae {

class Target;
class TextureObject;

// Called by a target once it has consumed the textures of a frame.
class OnUpdatedCallback {
public:
    virtual void on_updated() = 0;

protected:
    ~OnUpdatedCallback() = default;
};

class Source : public virtual Ref, public OnUpdatedCallback {
public:
    Source() = default;
    ~Source() override;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    void on_updated() override;

    // Adds the target at the next input index it has free.
    virtual Source* add_target(Target* target);
    // Adds the target at `index`; a target already present keeps its first index. Returns the
    // target as a source (null when it is not one), so connections can be chained.
    virtual Source* add_target(Target* target, int index);
    virtual void remove_target(Target* target);
    virtual void remove_all_targets();
    virtual bool has_target(const Target* target);
    virtual std::map<Target*, int>& get_targets();

    // The output texture and its rotation; the source holds one reference on it.
    virtual void set_texture_object(TextureObject* texture, RotationMode rotation);
    virtual TextureObject* get_texture_object() const;
    // `to_pool` true returns the texture to the render context's pool at its last release.
    virtual void release_texture_object(bool to_pool);
    virtual void set_texture_scale(float x, float y);
    virtual void set_texture_rotation(RotationMode rotation);
    // The frame step: hands the output to every target and updates those that are then prepared.
    virtual void update_targets(long long pts);
    virtual void active_sync_frame(int frame) {}
    virtual void deactive_sync_frame() {}

    // Runs the frame step under the source's mutex when `run` is set.
    bool proceed(bool run, long long pts);
    int get_rotated_texture_width() const;
    int get_rotated_texture_height() const;

    RotationMode get_texture_rotation() const { return _texture_rotation; }
    float get_texture_scale_x() const { return _texture_scale[0]; }
    float get_texture_scale_y() const { return _texture_scale[1]; }
    int get_pending_target_updates() const { return _pending_target_updates; }

protected:
    long long _sync_pts = -1;
    TextureObject* _texture_object = nullptr;
    RotationMode _texture_rotation = ROTATION_NONE;
    // Guards `_targets` and the frame step, so wiring from another thread waits for the frame.
    std::mutex _mutex;
    std::map<Target*, int> _targets;
    float _texture_scale[2] = {1.0f, 1.0f};
    int _pending_target_updates = 0;
    bool _is_render = true;

private:
    void _detach(Target* target);
};

}  // namespace ae

// What the clip executors need of the component that holds an entity's animation clips (the glTF
// animation component implements it): key counts, frame times and durations of named clips,
// sampling node or blend-shape channels at a time, and the weight samples are applied with.
#pragma once

#include <cstdint>
#include <string>

namespace ae {

class AnimationClips {
public:
    virtual ~AnimationClips() = default;
    // 0 for an unknown clip.
    virtual uint16_t get_clip_key_count(const std::string& clip) const = 0;
    // Seconds; clamped to the clip's last key time, 0 for an unknown clip.
    virtual float frame_to_time(const std::string& clip, float frame) const = 0;
    // The clip's last key time, 0 when unknown.
    virtual float get_clip_duration(const std::string& clip) const = 0;
    virtual void apply_node_clip(const std::string& clip, float time) = 0;
    virtual void apply_blend_shape_clip(const std::string& clip, float time) = 0;
    virtual void set_blend_weight(float weight) = 0;
};

}  // namespace ae

// Holds the keyframe clips of a model and samples them, at a time its caller gives, into the node
// matrices and morph weights of its target (the model's render component). The model loader fills
// it with channels and the named frame ranges of the scene description; the clip executors turn
// their frames into times and apply a clip every frame. It does nothing per frame on its own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation/animation_clips.h"
#include "engine/system/world/animation_clip.h"
#include "engine/system/world/animation_frame_range.h"
#include "engine/system/world/animation_target.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class AnimationComponent : public Component<cproto::AnimationComponentData>, public AnimationClips {
public:
    using Component::Component;

    void on_create() override;
    void release() override;

    // Not owned; it must outlive the component or be replaced first.
    void set_target(AnimationTarget* target) { _target = target; }
    AnimationTarget* get_target() const { return _target; }
    // 1 .. 65535 frames per second; 0 is refused with a log line.
    void set_frame_rate(uint16_t rate);
    uint16_t get_frame_rate() const { return _frame_rate; }
    void set_blend_weight(float weight) override { _blend_weight = weight; }
    float get_blend_weight() const { return _blend_weight; }

    // Files the channel under the clip `clip`, made when missing; a channel for a node the clip
    // already animates has its keys appended to that node's lists.
    void add_channel(const AnimationChannel& channel, const std::string& clip);
    const AnimationClip* find_clip(const std::string& clip) const;
    size_t get_clip_count() const { return _clips.size(); }
    // In name order.
    std::vector<std::string> get_clip_names() const;

    void add_frame_range(const AnimationFrameRange& range) { _frame_ranges.push_back(range); }
    // A copy of the first range of that name; an empty name and frames 0, 0 when there is none.
    AnimationFrameRange find_frame_range(const std::string& name) const;
    bool has_frame_range(const std::string& name) const;
    void remove_frame_range(const std::string& name);
    const std::vector<AnimationFrameRange>& get_frame_ranges() const { return _frame_ranges; }

    // Sample the clip of that name, or every clip when the name is empty or names none, at `time`
    // seconds. The apply calls change nothing at the time the pose was last taken from (0) and mark
    // the target's pose dirty; the sample calls do neither.
    void apply_node_clip(const std::string& clip, float time) override;
    void apply_blend_shape_clip(const std::string& clip, float time) override;
    void sample_node_clip(const std::string& clip, float time);
    void sample_blend_shape_clip(const std::string& clip, float time);
    void apply_all_node_clips(float time) { apply_node_clip(std::string(), time); }

    // min(frame / frame rate, the clip's duration); 0 for an empty name or no such clip.
    float frame_to_time(const std::string& clip, float frame) const override;
    uint16_t get_clip_key_count(const std::string& clip) const override;
    float get_clip_duration(const std::string& clip) const override;

private:
    // The clips a sampling of `clip` covers.
    template <class Visit>
    void for_each_clip(const std::string& clip, Visit visit);
    void sample_node_channel(const AnimationChannel& channel, float time);
    void sample_weight_channel(const AnimationChannel& channel, float time);
    bool at_previous_time(float time) const;
    bool blend_is_full() const;

    AnimationTarget* _target = nullptr;
    std::unordered_map<std::string, AnimationClip> _clips;
    std::vector<AnimationFrameRange> _frame_ranges;
    uint16_t _frame_rate = 24;
    float _previous_time = 0.0f;
    float _blend_weight = 1.0f;
};

}  // namespace ae

/*
 * Stores keyframe clips by name and samples them into an AnimationTarget. add_channel files a
 * loader's channel into a clip, merging channels by node and widening the clip's duration and key
 * times. The apply calls check the time and the target, sample through for_each_clip, and mark the
 * pose dirty. Each channel is sampled the same way: find_key_span finds the key pair around the
 * time, starting at the channel's search position; the pair is lerped or slerped; and a blend
 * weight below 1 mixes the result with the node's present pose or weights. _previous_time decides
 * both the early return of the apply calls and the search direction.
 */
#include "engine/system/world/animation_component.h"

#include <algorithm>
#include <cmath>

#include "engine/base/math/ar_mat44.h"
#include "engine/log/log.h"
#include "engine/system/world/key_search.h"
#include "engine/system/world/transform_component.h"

namespace ae {

namespace {

template <class Key>
void append_keys(std::vector<Key>& to, const std::vector<Key>& from) {
    // The new keys go after those already held and are neither merged nor sorted, so a caller
    // keeps a list ascending only by giving later keys.
    to.insert(to.end(), from.begin(), from.end());
}

// A list ending later than the clip so far makes the clip as long, and its times the clip's.
template <class Key>
void extend_clip(AnimationClip& clip, const std::vector<Key>& keys) {
    // Only a strictly later end counts. A list ending exactly at the clip's duration, an empty
    // list or a NaN last time leaves the clip as it is. Example: duration 2.0 and a list of 40
    // keys ending at 3.5 give duration 3.5, key_count 40 and those 40 times.
    if (keys.empty() || !(keys.back().time > clip.duration)) return;
    clip.duration = keys.back().time;
    // The count saturates at 65535 to fit the 16-bit field.
    clip.key_count = uint16_t(std::min<size_t>(keys.size(), UINT16_MAX));
    clip.key_times.clear();
    for (const Key& key : keys) clip.key_times.push_back(key.time);
}

// The list's value at `time`, from the channel's search position; `changed` is set when a key
// pair holds the time.
template <class Key>
auto sample_keys(const std::vector<Key>& keys, uint16_t start, float time, bool forward, bool& changed) {
    // The search position and direction go straight to find_key_span; found is ORed in, so a
    // changed flag that is already set stays set.
    const KeySpan span = find_key_span(keys.data(), keys.size(), start, time, forward);
    changed = changed || span.found;
    return span;
}

glm::vec3 lerp_keys(const std::vector<VectorKey>& keys, const KeySpan& span) {
    const glm::vec3& a = keys[span.first].value;
    // A linear mix by the span's fraction: a = (0, 0, 0), b = (2, 4, 0) and fraction 0.25 give
    // (0.5, 1, 0).
    return a + (keys[span.second].value - a) * span.fraction;
}

}  // namespace

void AnimationComponent::on_create() {
    _target = nullptr;
    _previous_time = 0.0f;
    _blend_weight = 1.0f;
    // These are the member initializers' values, so a reused component starts over with no target,
    // pose time 0, full weight and 24 frames per second.
    _frame_rate = 24;
}

void AnimationComponent::release() { _target = nullptr; }

void AnimationComponent::set_frame_rate(uint16_t rate) {
    // frame_to_time divides by the rate, so a rate of 0 would give infinite or NaN times.
    if (rate == 0) {
        print_log(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "animation frame rate 0 refused, it stays %u", _frame_rate);
        return;
    }
    _frame_rate = rate;
}

void AnimationComponent::add_channel(const AnimationChannel& channel, const std::string& clip_name) {
    // operator[] makes an empty clip for a new name, so a channel always lands in some clip, even
    // under an empty name, which find_clip never returns.
    AnimationClip& clip = _clips[clip_name];
    auto same_node = std::find_if(clip.channels.begin(), clip.channels.end(),
                                  [&](const AnimationChannel& c) { return c.node == channel.node; });
    AnimationChannel* filed = nullptr;
    if (same_node != clip.channels.end()) {
        // The keys are merged into the existing channel, so the clip keeps at most one channel per
        // node; that channel keeps its own search positions and flag.
        filed = &*same_node;
        append_keys(filed->translation_keys, channel.translation_keys);
        append_keys(filed->rotation_keys, channel.rotation_keys);
        append_keys(filed->scale_keys, channel.scale_keys);
        append_keys(filed->weight_keys, channel.weight_keys);
    } else {
        clip.channels.push_back(channel);
        // The pointer is taken after push_back, so a reallocation cannot leave it dangling.
        filed = &clip.channels.back();
    }
    // The check runs on the merged lists, so the clip's duration and key times follow whichever
    // list of any channel ends latest.
    extend_clip(clip, filed->translation_keys);
    extend_clip(clip, filed->rotation_keys);
    extend_clip(clip, filed->scale_keys);
    extend_clip(clip, filed->weight_keys);
}

const AnimationClip* AnimationComponent::find_clip(const std::string& clip) const {
    // An empty name is never looked up, so frame_to_time, get_clip_key_count and get_clip_duration
    // give 0 for it, while the apply calls given an empty name reach every clip.
    if (clip.empty()) return nullptr;
    auto it = _clips.find(clip);
    return it == _clips.end() ? nullptr : &it->second;
}

std::vector<std::string> AnimationComponent::get_clip_names() const {
    std::vector<std::string> names;
    for (const auto& entry : _clips) names.push_back(entry.first);
    // The map's order is unspecified, so the names are sorted to give callers a stable list.
    std::sort(names.begin(), names.end());
    return names;
}

AnimationFrameRange AnimationComponent::find_frame_range(const std::string& name) const {
    // This is a linear scan, so when names are duplicated the range added earliest wins.
    for (const AnimationFrameRange& range : _frame_ranges)
        if (range.name == name) return range;
    return AnimationFrameRange();
}

bool AnimationComponent::has_frame_range(const std::string& name) const {
    return std::any_of(_frame_ranges.begin(), _frame_ranges.end(),
                       [&](const AnimationFrameRange& range) { return range.name == name; });
}

void AnimationComponent::remove_frame_range(const std::string& name) {
    // Erase-remove drops every range of that name, not only the first.
    _frame_ranges.erase(std::remove_if(_frame_ranges.begin(), _frame_ranges.end(),
                                       [&](const AnimationFrameRange& range) { return range.name == name; }),
                        _frame_ranges.end());
}

template <class Visit>
void AnimationComponent::for_each_clip(const std::string& clip, Visit visit) {
    // A found name visits that clip only; an empty or unknown name falls through to visiting every
    // clip.
    if (!clip.empty()) {
        auto it = _clips.find(clip);
        if (it != _clips.end()) {
            visit(it->second);
            return;
        }
    }
    for (auto& entry : _clips) visit(entry.second);
}

// Times within 1e-5 s of _previous_time count as the same time, so repeated calls at one time do
// no work.
bool AnimationComponent::at_previous_time(float time) const { return std::fabs(time - _previous_time) <= 1e-5f; }

// The nearest floats to 1 differ from it by more than 1e-8, so only a weight of exactly 1.0 counts
// as full.
bool AnimationComponent::blend_is_full() const { return std::fabs(_blend_weight - 1.0f) <= 1e-8f; }

void AnimationComponent::apply_node_clip(const std::string& clip, float time) {
    // The checks come before sampling, so nothing is sampled or marked dirty at the previous time
    // or without a target.
    if (at_previous_time(time) || !_target) return;
    sample_node_clip(clip, time);
    _target->mark_pose_dirty();
}

void AnimationComponent::apply_blend_shape_clip(const std::string& clip, float time) {
    if (at_previous_time(time) || !_target) return;
    sample_blend_shape_clip(clip, time);
    _target->mark_pose_dirty();
}

void AnimationComponent::sample_node_clip(const std::string& clip, float time) {
    // The check is repeated here because the sample calls are public and the channel samplers
    // dereference _target without checking it.
    if (!_target) return;
    for_each_clip(clip, [&](const AnimationClip& c) {
        for (const AnimationChannel& channel : c.channels) sample_node_channel(channel, time);
    });
}

void AnimationComponent::sample_blend_shape_clip(const std::string& clip, float time) {
    if (!_target) return;
    for_each_clip(clip, [&](const AnimationClip& c) {
        for (const AnimationChannel& channel : c.channels) sample_weight_channel(channel, time);
    });
}

void AnimationComponent::sample_node_channel(const AnimationChannel& channel, float time) {
    // A node outside the target's list is skipped rather than indexed.
    if (channel.node < 0 || channel.node >= _target->get_animated_node_count()) return;
    // The key search runs forward when the time has moved past _previous_time.
    const bool forward = time > _previous_time;
    const bool full = blend_is_full();
    bool changed = channel.changed;
    glm::mat4& local = _target->animated_local_matrix(channel.node);
    // The node's present pose is needed only for what the keys leave open or a partial weight
    // blends from; a fully keyed channel at full weight skips taking the matrix apart.
    const bool needs_current = !full || channel.translation_keys.empty() || channel.rotation_keys.empty() ||
                               channel.scale_keys.empty();
    const Trs current = needs_current ? decompose_trs(local) : Trs();
    glm::vec3 scale0 = _target->get_animated_scale(channel.node);
    // A node the file gave as a matrix has no scale of its own on record; its matrix holds it.
    if (scale0 == glm::vec3(0.0f)) scale0 = current.scale;

    glm::vec3 translation = current.translation;
    if (!channel.translation_keys.empty()) {
        const KeySpan span = sample_keys(channel.translation_keys, channel.translation_search, time, forward, changed);
        translation = lerp_keys(channel.translation_keys, span);
        if (!full) {
            // A partial weight moves from the present pose toward the keys: present (0, 0, 0),
            // keyed (4, 0, 0) and weight 0.25 give (1, 0, 0). The matrix is then rewritten on
            // every call, whether or not the search found a span.
            translation = current.translation + _blend_weight * (translation - current.translation);
            changed = true;
        }
    }
    glm::quat rotation = current.rotation;
    if (!channel.rotation_keys.empty()) {
        const auto& keys = channel.rotation_keys;
        const KeySpan span = sample_keys(keys, channel.rotation_search, time, forward, changed);
        rotation = slerp_keys(keys[span.first].value, keys[span.second].value, span.fraction);
        if (!full) {
            // Rotation gets the same blend, by spherical interpolation from the present rotation.
            rotation = slerp_keys(current.rotation, rotation, _blend_weight);
            changed = true;
        }
    }
    glm::vec3 scale = scale0;
    if (!channel.scale_keys.empty()) {
        const KeySpan span = sample_keys(channel.scale_keys, channel.scale_search, time, forward, changed);
        scale = lerp_keys(channel.scale_keys, span);
        if (!full) {
            // Scale blends from scale0, the loaded scale, and not from the matrix's present scale
            // as translation and rotation do.
            scale = scale0 + _blend_weight * (scale - scale0);
            changed = true;
        }
    }
    // Parts with no keys keep the decomposed pose through the rewrite. When nothing changed, the
    // matrix is left untouched.
    if (changed) local = compose_trs_matrix(translation, rotation, scale);
}

void AnimationComponent::sample_weight_channel(const AnimationChannel& channel, float time) {
    const auto& keys = channel.weight_keys;
    if (keys.empty() || channel.node < 0 || channel.node >= _target->get_animated_node_count()) return;
    bool changed = channel.changed;
    const KeySpan span = sample_keys(keys, channel.weights_search, time, time > _previous_time, changed);
    // Unlike node channels, a partial weight does not force a write here, so with no change the
    // weights stay as they are.
    if (!changed) return;
    const std::vector<float>& a = keys[span.first].weights;
    const std::vector<float>& b = keys[span.second].weights;
    const bool full = blend_is_full();
    _target->visit_morph_weights(channel.node, [&](std::vector<float>& weights) {
        // Keys a file gave fewer weights than the primitive has targets change only their own.
        const size_t count = std::min({weights.size(), a.size(), b.size()});
        for (size_t j = 0; j < count; ++j) {
            // Each weight gets a lerp between the two keys and then, below full weight, a move
            // from its present value: present 0.2, keyed 0.6 and weight 0.5 give 0.4.
            float v = a[j] + span.fraction * (b[j] - a[j]);
            if (!full) v = weights[j] + _blend_weight * (v - weights[j]);
            weights[j] = v;
        }
    });
}

float AnimationComponent::frame_to_time(const std::string& clip, float frame) const {
    const AnimationClip* found = find_clip(clip);
    // For example, frame 60 at 24 frames per second is 2.5 s, cut to 2.0 s in a clip of that
    // duration. Negative frames are not clamped.
    return found ? std::min(frame / float(_frame_rate), found->duration) : 0.0f;
}

uint16_t AnimationComponent::get_clip_key_count(const std::string& clip) const {
    const AnimationClip* found = find_clip(clip);
    return found ? found->key_count : 0;
}

float AnimationComponent::get_clip_duration(const std::string& clip) const {
    const AnimationClip* found = find_clip(clip);
    return found ? found->duration : 0.0f;
}

}  // namespace ae

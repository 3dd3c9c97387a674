// A model's node clip sampled as the glTF animation executor does every frame: apply_node_clip of
// a clip of 60 nodes, each with translation, rotation and scale keys, against the bare loop that
// finds the same key pairs, interpolates them and composes the same 60 matrices. The ratio is what
// the component's clip lookup, channel walk and target calls cost over the arithmetic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/math/ar_mat44.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/key_search.h"
#include "interleaved_ratio.h"
#include "support/node_list_target.h"

namespace {

constexpr int kNodes = 60;
constexpr int kKeys = 30;

struct Keys {
    std::vector<ae::VectorKey> translation;
    std::vector<ae::RotationKey> rotation;
    std::vector<ae::VectorKey> scale;
};

Keys keys_of(int node) {
    Keys keys;
    for (int k = 0; k < kKeys; ++k) {
        const float t = float(k) / float(kKeys - 1);
        const float a = float(node + k);
        keys.translation.push_back({t, glm::vec3(std::sin(a), std::cos(a), a * 0.1f)});
        keys.rotation.push_back({t, glm::angleAxis(a * 0.2f, glm::normalize(glm::vec3(1, float(node % 3), 1)))});
        keys.scale.push_back({t, glm::vec3(1.0f + 0.01f * a)});
    }
    return keys;
}

template <class Key>
ae::KeySpan span_of(const std::vector<Key>& keys, float time) {
    return ae::find_key_span(keys.data(), keys.size(), 1, time, true);
}

void BM_ApplyNodeClip(benchmark::State& state) {
    struct Component : ae::AnimationComponent {
        Component() : AnimationComponent(nullptr, nullptr) { on_create(); }
    } animation;
    ae::test::NodeListTarget target(kNodes);
    animation.set_target(&target);
    std::vector<Keys> bare_keys;
    for (int n = 0; n < kNodes; ++n) {
        bare_keys.push_back(keys_of(n));
        ae::AnimationChannel channel;
        channel.node = n;
        channel.translation_keys = bare_keys.back().translation;
        channel.rotation_keys = bare_keys.back().rotation;
        channel.scale_keys = bare_keys.back().scale;
        animation.add_channel(channel, "dance");
    }
    std::vector<glm::mat4> bare(kNodes, glm::mat4(1.0f));
    const std::string clip = "dance";
    float engine_time = 0.0f;
    float bare_time = 0.0f;
    // Times sweep the clip so the key searches walk as far as a playing clip's do.
    auto next = [](float& t) { t = t >= 0.99f ? 0.01f : t + 0.013f; };
    ae::bench::time_interleaved_against_bare(
        state,
        [&] {
            next(engine_time);
            animation.apply_node_clip(clip, engine_time);
            benchmark::DoNotOptimize(target.locals.data());
        },
        [&] {
            next(bare_time);
            for (int n = 0; n < kNodes; ++n) {
                const Keys& k = bare_keys[size_t(n)];
                const ae::KeySpan ts = span_of(k.translation, bare_time);
                const ae::KeySpan rs = span_of(k.rotation, bare_time);
                const ae::KeySpan ss = span_of(k.scale, bare_time);
                const glm::vec3 t = glm::mix(k.translation[ts.first].value, k.translation[ts.second].value, ts.fraction);
                const glm::quat r = ae::slerp_keys(k.rotation[rs.first].value, k.rotation[rs.second].value, rs.fraction);
                const glm::vec3 s = glm::mix(k.scale[ss.first].value, k.scale[ss.second].value, ss.fraction);
                bare[size_t(n)] = ae::compose_trs_matrix(t, r, s);
            }
            benchmark::DoNotOptimize(bare.data());
        });
}
BENCHMARK(BM_ApplyNodeClip);

}  // namespace

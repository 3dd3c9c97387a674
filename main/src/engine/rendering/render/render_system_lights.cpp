// The render system's light upload: the render queue's light entries into the light uniform arrays
// of a material's shader.
#include <string>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_system.h"

namespace ae {

namespace {

// LightKind indexes both k_prefixes and the per-kind counts array, and KIND_COUNT sizes both, so
// the enum order and the prefix order must stay in step.
enum LightKind { DIRECTIONAL, POINT, SPOT, HEMISPHERE, KIND_COUNT };

// Each prefix opens the name of an array element. LightWriter adds the index, "]" and the member,
// so a third point light's decay is written to "pointLights[2].decay".
constexpr const char* k_prefixes[KIND_COUNT] = {"directionalLights[", "pointLights[", "spotLights[",
                                                 "hemisphereLights["};

// Writes the members of one element of a kind's uniform array.
class LightWriter {
public:
    // The element name is built once per light, so each member write only appends the member
    // string to it.
    LightWriter(Shader& shader, LightKind kind, int index)
        : _shader(shader), _element(k_prefixes[kind] + std::to_string(index) + "]") {}
    void vec3(const char* member, const glm::vec3& value) { _shader.set_vec3(_element + member, glm::value_ptr(value)); }
    void scalar(const char* member, float value) { _shader.set_float(_element + member, value); }

private:
    Shader& _shader;
    std::string _element;
};

}  // namespace

// Light types map as 0 ambient, 1 directional, 2 point, 3 spot and 4 hemisphere; any other type is
// ignored. Each light takes the next element of its kind's array through a post-increment, so the
// first point light lands at index 0. The per-kind totals are uploaded as counts once the loop
// ends.
void RenderSystem::apply_lights(const std::vector<LightEntry>& lights, Material& material) {
    const std::shared_ptr<Shader> shader = material.get_shader();
    if (!shader) return;
    shader->use();
    int counts[KIND_COUNT] = {};
    glm::vec3 ambient(0.0f);
    // The value -1 means no ambient light has been seen yet. Colours of all ambient lights are
    // summed, but only the first one's intensity is kept: ambient intensities of 0.5 then 2 upload
    // 0.5.
    float ambient_intensity = -1.0f;
    // The upper-left 3x3 of the view matrix rotates directions into view space and drops the
    // translation.
    const glm::mat3 view_rotation(view_matrix);
    for (const LightEntry& light : lights) {
        const LightParams& params = light.params;
        const glm::vec3 color = glm::vec3(params.color[0], params.color[1], params.color[2]) * params.intensity;
        // With w set to 0, the inverse of the light's view matrix maps local +Z to the light's
        // axis without any translation.
        const glm::vec3 axis = glm::vec3(glm::inverse(light.view) * glm::vec4(0, 0, 1, 0));
        // Column 3 of the combined matrix holds its translation, which is the light's origin
        // carried into view space.
        const glm::vec3 position = glm::vec3((view_matrix * light.view)[3]);
        // A light without a positive range uploads a decay of 0.
        const float decay = params.range > 0.0f ? params.decay : 0.0f;
        // This flag gates only directional, point and spot lights; ambient and hemisphere lights
        // are processed either way.
        const bool lit = material.lights_enabled();
        switch (light.type) {
            case 0:
                ambient += color;
                if (ambient_intensity < 0.0f) ambient_intensity = params.intensity;
                break;
            case 1:
                if (!lit) break;
                {
                    LightWriter write(*shader, DIRECTIONAL, counts[DIRECTIONAL]++);
                    write.vec3(".color", color);
                    write.vec3(".direction", view_rotation * axis);
                }
                break;
            case 2:
                if (!lit) break;
                {
                    LightWriter write(*shader, POINT, counts[POINT]++);
                    write.vec3(".position", position);
                    write.scalar(".distance", params.range);
                    write.scalar(".decay", decay);
                    write.vec3(".color", color);
                }
                break;
            case 3:
                if (!lit) break;
                {
                    LightWriter write(*shader, SPOT, counts[SPOT]++);
                    write.vec3(".color", color);
                    write.vec3(".position", position);
                    write.scalar(".distance", params.range);
                    write.scalar(".decay", decay);
                    write.vec3(".direction", glm::normalize(view_rotation * axis));
                    write.scalar(".coneCos", params.spot_cos);
                    write.scalar(".penumbraCos", params.penumbra_cos);
                }
                break;
            case 4: {
                LightWriter write(*shader, HEMISPHERE, counts[HEMISPHERE]++);
                // The hemisphere axis is written as computed, without the view rotation that
                // directional and spot directions get.
                write.vec3(".direction", axis);
                write.vec3(".skyColor", color);
                const glm::vec3 ground(params.ground_color[0], params.ground_color[1], params.ground_color[2]);
                write.vec3(".groundColor", ground * params.intensity);
                break;
            }
            default:
                break;
        }
    }
    // The ambient uniforms are not written at all when no ambient light came, or when the first
    // one had a zero intensity.
    if (ambient_intensity > 0.0f) {
        shader->set_vec3("ambientLightColor", glm::value_ptr(ambient));
        shader->set_float("ambientLightIntensity", ambient_intensity);
    }
    // The light shaders loop over as many elements as these say.
    shader->set_int("directionalLightCount", &counts[DIRECTIONAL]);
    shader->set_int("pointLightCount", &counts[POINT]);
    shader->set_int("spotLightCount", &counts[SPOT]);
}

}  // namespace ae

/*
 * Packs the frame's lights into per-kind vec4 arrays and uploads them with their counts.
 * write_light_arrays runs first: it caps each kind by both the array and the shader's uniform, and
 * returns counts that upload_light_arrays uses to decide how many vectors of each array to send.
 * Ambient lights take one vector each, directional and point lights two, spot and hemisphere
 * lights three. Spherical harmonics use one fixed block of three vectors.
 */
#include "engine/rendering/render/light_uniforms.h"

#include <algorithm>

#include "engine/rendering/render/render_uniforms.h"

namespace ae {

namespace {

const HashedName k_light_count("u_lightCount");
const HashedName k_light_count_extra("u_lightCountExtra");
const HashedName k_light_ambient("u_lightAmbient");
const HashedName k_light_dir("u_lightDir");
const HashedName k_light_point("u_lightPoint");
const HashedName k_light_spot("u_lightSpot");
const HashedName k_light_hemisphere("u_lightHemiSphere");
const HashedName k_sp_harmonics("u_spHarmonics");

// How many lights of a kind fit: the array's capacity, and no more than the shader's uniform
// holds, so the counts never claim vectors the shader did not receive.
int kind_capacity(const ShaderDatabase& db, const HashedName& uniform, int array_lights, int vectors_per_light) {
    // E.g. a spot uniform declared with 12 vectors holds 12 / 3 = 4 lights, or fewer if the array
    // is smaller. A uniform missing from the database gives 0, so that kind is skipped entirely.
    const ShaderUniform found = db.find_uniform(uniform);
    if (!gfx::is_valid(found.handle)) return 0;
    return std::min(array_lights, int(found.count) / vectors_per_light);
}

// Colour in xyz and intensity in w; this is the last vector of each light's group, except for
// hemisphere lights.
glm::vec4 colour(const LightParams& p) { return {p.color[0], p.color[1], p.color[2], p.intensity}; }
// Negated direction with w 0, pointing from the surface towards the light.
glm::vec4 towards_light(const LightParams& p) { return {-p.direction[0], -p.direction[1], -p.direction[2], 0.0f}; }
glm::vec4 position_range(const LightParams& p) { return {p.position[0], p.position[1], p.position[2], p.range}; }

}  // namespace

LightCounts write_light_arrays(const std::vector<LightEntry>& lights, const ShaderDatabase* db, LightArrays& arrays) {
    LightCounts counts;
    // With no database there are no capacities to check against, so every count stays zero.
    if (!db) return counts;
    const int ambient_cap = kind_capacity(*db, k_light_ambient, LightArrays::k_ambient, 1);
    const int directional_cap = kind_capacity(*db, k_light_dir, LightArrays::k_directional, 2);
    const int point_cap = kind_capacity(*db, k_light_point, LightArrays::k_point, 2);
    const int spot_cap = kind_capacity(*db, k_light_spot, LightArrays::k_spot, 3);
    const int hemisphere_cap = kind_capacity(*db, k_light_hemisphere, LightArrays::k_hemisphere, 3);
    for (const LightEntry& light : lights) {
        const LightParams& p = light.params;
        // The switch reads the entry's own type, not params.type. A value past SphericalHarmonics
        // falls to default and is dropped.
        switch (LightType(light.type)) {
            case LightType::Ambient:
                // Lights past the capacity are skipped without notice, so the first lights in
                // queue order are the ones kept.
                if (counts.ambient < ambient_cap) arrays.ambient[size_t(counts.ambient++)] = colour(p);
                break;
            case LightType::Directional:
                if (counts.directional < directional_cap) {
                    const size_t at = size_t(counts.directional++) * 2;
                    arrays.directional[at] = towards_light(p);
                    arrays.directional[at + 1] = colour(p);
                }
                break;
            case LightType::Point:
                if (counts.point < point_cap) {
                    const size_t at = size_t(counts.point++) * 2;
                    arrays.point[at] = position_range(p);
                    arrays.point[at + 1] = colour(p);
                }
                break;
            case LightType::Spot:
                if (counts.spot < spot_cap) {
                    const size_t at = size_t(counts.spot++) * 3;
                    arrays.spot[at] = position_range(p);
                    // Unlike directional and hemisphere lights, the spot direction goes up
                    // unnegated, with spot_cos in w.
                    arrays.spot[at + 1] = {p.direction[0], p.direction[1], p.direction[2], p.spot_cos};
                    arrays.spot[at + 2] = colour(p);
                }
                break;
            case LightType::Hemisphere:
                if (counts.hemisphere < hemisphere_cap) {
                    const size_t at = size_t(counts.hemisphere++) * 3;
                    arrays.hemisphere[at] = towards_light(p);
                    arrays.hemisphere[at + 1] = colour(p);
                    arrays.hemisphere[at + 2] = {p.ground_color[0], p.ground_color[1], p.ground_color[2], 0.0f};
                }
                break;
            case LightType::SphericalHarmonics: {
                const float* c = p.spherical_harmonics;
                // Nine coefficients are packed into three vectors with the last three floats zero;
                // a later harmonics light overwrites an earlier one.
                arrays.spherical_harmonics = {glm::vec4(c[0], c[1], c[2], c[3]), glm::vec4(c[4], c[5], c[6], c[7]),
                                              glm::vec4(c[8], 0.0f, 0.0f, 0.0f)};
                counts.harmonics = 1;
                break;
            }
            default:
                break;
        }
    }
    return counts;
}

// The counts must come from write_light_arrays for the same arrays and database; larger counts
// would send vectors that were never written.
void upload_light_arrays(const LightCounts& counts, const LightArrays& arrays, const ShaderDatabase& db) {
    // Counts travel as floats: ambient, directional, point and spot in one vector, hemisphere and
    // harmonics in the other.
    const glm::vec4 count(float(counts.ambient), float(counts.directional), float(counts.point), float(counts.spot));
    const glm::vec4 extra(float(counts.hemisphere), float(counts.harmonics), 0.0f, 0.0f);
    upload_uniform(db, k_light_count, &count);
    upload_uniform(db, k_light_count_extra, &extra);
    // A zero count writes nothing: the device would take it as "all".
    const auto upload_array = [&](const HashedName& name, const glm::vec4* vectors, int lights, int per_light) {
        // E.g. two spot lights send 2 × 3 = 6 vectors from the start of the spot array.
        if (lights > 0) upload_uniform(db, name, vectors, uint16_t(lights * per_light));
    };
    upload_array(k_light_ambient, arrays.ambient.data(), counts.ambient, 1);
    upload_array(k_light_dir, arrays.directional.data(), counts.directional, 2);
    upload_array(k_light_point, arrays.point.data(), counts.point, 2);
    upload_array(k_light_spot, arrays.spot.data(), counts.spot, 3);
    upload_array(k_light_hemisphere, arrays.hemisphere.data(), counts.hemisphere, 3);
    // Sent on every call, even with a zero harmonics count, carrying whatever
    // arrays.spherical_harmonics holds.
    upload_uniform(db, k_sp_harmonics, arrays.spherical_harmonics.data(), 3);
}

}  // namespace ae

// The scene's lights as the lit draw uploads them. Each loop stops at its array's end whatever
// the counts claim: a count above what the array holds must not read past it.
#define MAX_AMBIENT_LIGHTS 2
#define MAX_DIRECTIONAL_LIGHTS 6
#define MAX_POINT_LIGHTS 4
#define MAX_SPOT_LIGHTS 4
#define MAX_HEMISPHERE_LIGHTS 4

// Counts: ambient, directional, point, spot; then hemisphere, spherical-harmonics flag.
uniform vec4 u_lightCount;
uniform vec4 u_lightCountExtra;
// (r, g, b, intensity).
uniform vec4 u_lightAmbient[MAX_AMBIENT_LIGHTS];
// Towards the light (x, y, z, 0), then (r, g, b, intensity).
uniform vec4 u_lightDir[MAX_DIRECTIONAL_LIGHTS * 2];
// (position, range), then (r, g, b, intensity).
uniform vec4 u_lightPoint[MAX_POINT_LIGHTS * 2];
// (position, range), (cone direction, cosine of the cone angle), (r, g, b, intensity).
uniform vec4 u_lightSpot[MAX_SPOT_LIGHTS * 3];
// Up (x, y, z, 0), (sky r, g, b, intensity), (ground r, g, b, 0).
uniform vec4 u_lightHemiSphere[MAX_HEMISPHERE_LIGHTS * 3];
// Nine coefficients L00, L1-1, L10, L11, L2-2, L2-1, L20, L21, L22 of the scene's radiance.
uniform vec4 u_spHarmonics[3];

int light_count(float claimed, int capacity) { return min(int(claimed + 0.5), capacity); }

// Falls to 0 at the range, with the inverse square inside it.
float distance_falloff(float distance, float range) {
    float ratio = distance / max(range, 1e-4);
    float window = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
    return window * window / max(distance * distance, 1e-4);
}

// Irradiance over pi in direction n from the harmonics (Ramamoorthi and Hanrahan's constants).
float harmonics_irradiance(vec3 n) {
    float c[9] = float[](u_spHarmonics[0].x, u_spHarmonics[0].y, u_spHarmonics[0].z, u_spHarmonics[0].w,
                         u_spHarmonics[1].x, u_spHarmonics[1].y, u_spHarmonics[1].z, u_spHarmonics[1].w,
                         u_spHarmonics[2].x);
    const float c1 = 0.429043;
    const float c2 = 0.511664;
    const float c3 = 0.743125;
    const float c4 = 0.886227;
    const float c5 = 0.247708;
    float e = c1 * c[8] * (n.x * n.x - n.y * n.y) + c3 * c[6] * n.z * n.z + c4 * c[0] - c5 * c[6]
              + 2.0 * c1 * (c[4] * n.x * n.y + c[7] * n.x * n.z + c[5] * n.y * n.z)
              + 2.0 * c2 * (c[3] * n.x + c[1] * n.y + c[2] * n.z);
    return max(e, 0.0) / 3.14159265;
}

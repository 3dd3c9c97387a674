// How much of the first directional light reaches the fragment, from the shadow map drawn from
// that light. The map holds window depth and compares less-or-equal.
uniform highp sampler2DShadow s_shadowMap;
// Bias added to the fragment's depth, map size in texels, sample type (0 one tap, 1 PCF over
// 3 × 3, 2 soft PCF over 5 × 5 with tent weights), radius in texels between taps.
uniform vec4 u_shadow_uniform;
in vec4 v_shadow_position;

float shadow_visibility() {
    // A mesh that receives no shadow draws with this code while shadows are on but gets no map,
    // and the empty unit would compare as wholly shadowed. Drivers report such a unit as 0 × 0 or
    // 1 × 1; a one-texel map could not carry a shadow either.
    if (textureSize(s_shadowMap, 0).x <= 1) return 1.0;
    vec3 p = v_shadow_position.xyz / v_shadow_position.w * 0.5 + 0.5;
    // Outside the light's box nothing was drawn that could cast.
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return 1.0;
    float reference = p.z + u_shadow_uniform.x;
    int type = int(u_shadow_uniform.z + 0.5);
    if (type != 1 && type != 2) return texture(s_shadowMap, vec3(p.xy, reference));
    vec2 spacing = vec2(max(u_shadow_uniform.w, 0.0) / max(u_shadow_uniform.y, 1.0));
    int reach = type == 1 ? 1 : 2;
    float sum = 0.0;
    float weights = 0.0;
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            if (abs(x) > reach || abs(y) > reach) continue;
            float weight = type == 1 ? 1.0 : float(3 - abs(x)) * float(3 - abs(y));
            sum += weight * texture(s_shadowMap, vec3(p.xy + vec2(x, y) * spacing, reference));
            weights += weight;
        }
    }
    return sum / weights;
}

// Shading shared by the water surfaces: the sky cube reflected with a Fresnel weight over the
// water's own colour, and the directional lights' diffuse light and glints. u_lightDir holds two
// vectors a light, the direction toward the light and (colour, intensity); lights the frame does
// not use are zero and add nothing.
uniform samplerCube s_cubeskybox;
uniform vec4 u_cameraPosition;
uniform vec4 u_lightDir[12];

vec3 water_shading(vec3 base, vec3 normal, vec3 world_position) {
    vec3 to_eye = u_cameraPosition.xyz - world_position;
    vec3 eye = dot(to_eye, to_eye) > 1e-12 ? normalize(to_eye) : normal;
    vec3 sky = texture(s_cubeskybox, reflect(-eye, normal)).rgb;
    float fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(normal, eye), 0.0), 5.0);
    vec3 colour = mix(base, sky, fresnel);
    for (int i = 0; i < 6; ++i) {
        vec3 toward = u_lightDir[2 * i].xyz;
        if (dot(toward, toward) < 1e-12) continue;
        toward = normalize(toward);
        vec4 light = u_lightDir[2 * i + 1];
        float diffuse = max(dot(normal, toward), 0.0);
        float glint = pow(max(dot(normal, normalize(toward + eye)), 0.0), 64.0);
        colour += light.rgb * light.a * (base * diffuse * 0.5 + vec3(glint));
    }
    return colour;
}

// Where a clip position lands in the pictures of the live scene (0 to 1 across the screen).
vec2 screen_position(vec4 clip) {
    return clip.xy / clip.w * 0.5 + 0.5;
}

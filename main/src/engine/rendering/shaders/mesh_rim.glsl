// Rim light: colour along the silhouette, "u_rimlight_color" (alpha 0: off). With an axis of
// 1 to 3 in w of "u_rimLight_time" the rim shows only in a band around the sweep value x, given
// as a fraction of the model-space range y .. z along that axis.
uniform vec4 u_rimlight_color;
uniform vec4 u_rimLight_time;

vec3 rim_light(vec3 normal, vec3 view, vec3 model_position) {
    if (u_rimlight_color.a <= 0.0) return vec3(0.0);
    float edge = 1.0 - max(dot(normal, view), 0.0);
    edge *= edge;
    int axis = int(u_rimLight_time.w + 0.5);
    if (axis >= 1 && axis <= 3) {
        float span = u_rimLight_time.z - u_rimLight_time.y;
        float along = span != 0.0 ? (model_position[axis - 1] - u_rimLight_time.y) / span : 0.0;
        edge *= 1.0 - smoothstep(0.0, 0.15, abs(along - u_rimLight_time.x));
    }
    return u_rimlight_color.rgb * u_rimlight_color.a * edge;
}

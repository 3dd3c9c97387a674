// The material's fade: u_global_material is (1, alpha, ...) while a fade runs, x 0 otherwise.
uniform vec4 u_global_material;

vec4 faded(vec4 colour) {
    return u_global_material.x > 0.5 ? vec4(colour.rgb, colour.a * u_global_material.y) : colour;
}

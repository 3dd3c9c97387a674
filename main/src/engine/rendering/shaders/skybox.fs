precision highp float;

in vec3 v_direction;

uniform samplerCube s_cubeskybox;

out vec4 o_color;

#include "global_material.glsl"

void main() {
    o_color = faded(texture(s_cubeskybox, v_direction));
}

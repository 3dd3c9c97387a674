precision highp float;

uniform sampler2D s_cameraBackground;

in vec4 v_rest_position;

out vec4 o_color;

void main() { o_color = texture(s_cameraBackground, v_rest_position.xy / v_rest_position.w * 0.5 + 0.5); }

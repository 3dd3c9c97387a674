// Warms the colours towards `tint` by `warmth` and darkens the corners by `vignette`.
precision mediump float;
varying highp vec2 v_tex_coord;
uniform sampler2D color_map;
uniform float warmth;
uniform float vignette;
uniform vec3 tint;

void main() {
    vec4 colour = texture2D(color_map, v_tex_coord);
    float luma = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    vec3 warm = mix(colour.rgb, luma * tint * 1.4, warmth);
    vec2 from_centre = v_tex_coord - vec2(0.5);
    float shade = 1.0 - vignette * smoothstep(0.2, 0.75, length(from_centre));
    gl_FragColor = vec4(clamp(warm * shade, 0.0, 1.0), colour.a);
}

// Lays the engine stage's picture of the 3D world (input 1, drawn over a clear background) over the
// graded frame (input 0).
precision mediump float;
varying highp vec2 v_tex_coord;
varying highp vec2 v_tex_coord1;
uniform sampler2D color_map;
uniform sampler2D color_map1;

void main() {
    vec4 frame = texture2D(color_map, v_tex_coord);
    vec4 world = texture2D(color_map1, v_tex_coord1);
    // The world's colours come blended over transparent black, so they are already weighted by
    // their alpha.
    gl_FragColor = vec4(frame.rgb * (1.0 - world.a) + world.rgb, 1.0);
}

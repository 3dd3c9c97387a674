// The engine stage's world (input 1) laid over the graded frame (input 0) by the world's alpha:
// the stage clears to transparent, so the frame shows wherever the world draws nothing.
precision mediump float;
varying highp vec2 v_tex_coord;
varying highp vec2 v_tex_coord1;
uniform sampler2D color_map;
uniform sampler2D color_map1;

void main() {
    vec4 frame = texture2D(color_map, v_tex_coord);
    vec4 world = texture2D(color_map1, v_tex_coord1);
    gl_FragColor = vec4(mix(frame.rgb, world.rgb, world.a), 1.0);
}

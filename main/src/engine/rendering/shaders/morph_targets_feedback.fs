precision mediump float;

out vec4 o_color;

// Never runs: the feedback draw discards its primitives before rasterisation.
void main() { o_color = vec4(0.0); }

precision highp float;

out vec4 o_color;

// The map is a depth attachment; a colour attachment, where there is one, gets the depth too.
void main() { o_color = vec4(gl_FragCoord.z); }

// The material's texture-coordinate flip: offset in xy, scale in zw.
uniform vec4 u_tex_flip;

vec2 flipped_texcoord(vec2 texcoord) { return u_tex_flip.xy + texcoord * u_tex_flip.zw; }

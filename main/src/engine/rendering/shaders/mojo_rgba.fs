// The texture relit by the brightness of the camera picture behind it, so that it darkens and
// brightens with the scene the camera sees.
precision highp float;

uniform sampler2D s_texColor;
uniform sampler2D s_cameraBackground;
// y: the texture's own scale against z; z: the luminance that leaves the colour unchanged.
uniform vec4 u_mojo_fator;
uniform vec4 u_viewRect;

in vec2 v_texcoord;

out vec4 o_color;

void main() {
    vec4 texel = texture(s_texColor, v_texcoord);
    vec2 screen = (gl_FragCoord.xy - u_viewRect.xy) / max(u_viewRect.zw, vec2(1.0));
    float luminance = dot(vec3(0.299, 0.587, 0.114), texture(s_cameraBackground, screen).rgb);
    vec3 f = u_mojo_fator.xyz;
    vec3 colour = texel.rgb * (f.z / f.y);
    colour *= (luminance / f.z - 1.0) * f.z + 1.0;
    o_color = vec4(pow(max(colour * texel.a, 0.0), vec3(1.5)), texel.a);
}

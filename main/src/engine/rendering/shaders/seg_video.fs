// A video behind the person: the camera picture covers it where the person mask is high. Hair
// lets the video through in part, so a band of the screen is treated as hair: along the device's
// up axis (the screen turned by deviceOrientation.x degrees) from hairBottomPos.x to hairTopPos.x
// the mask is scaled from hairBottom.x to hairTop.x and dropped below hairThreshold.x, by the
// strength hairBlendAlpha.x. There the video shows through mixed (hairBlendType.x 0) or
// multiplied with the hair (hairBlendType.x 1). The front camera's mask is mirrored. With all of
// these 0, the plain mask decides.
#if NYXA_OES_TEXTURE == NYXA_ENABLED
#extension GL_OES_EGL_image_external_essl3 : require
#define VIDEO_SAMPLER samplerExternalOES
#else
#define VIDEO_SAMPLER sampler2D
#endif
precision highp float;

in vec2 v_texcoord0;
in vec4 v_clip;

uniform VIDEO_SAMPLER s_texColor;
uniform sampler2D s_cameraBackground;
uniform vec4 cameraFront;
uniform vec4 deviceOrientation;
uniform vec4 hairBlendAlpha;
uniform vec4 hairBlendType;
uniform vec4 hairTop;
uniform vec4 hairTopPos;
uniform vec4 hairBottom;
uniform vec4 hairBottomPos;
uniform vec4 hairThreshold;

out vec4 o_color;

#include "segment_mask.glsl"

// Where the fragment lies along the device's up axis, 0 at the bottom edge and 1 at the top.
float up_position(vec2 screen) {
    float angle = radians(deviceOrientation.x);
    vec2 up = vec2(-sin(angle), cos(angle));
    return dot(screen - 0.5, up) + 0.5;
}

void main() {
    vec2 screen = v_clip.xy / v_clip.w * 0.5 + 0.5;
    vec2 mask_at = mask_position(screen);
    if (cameraFront.x > 0.5) mask_at.x = 1.0 - mask_at.x;
    float person = smoothed_mask(mask_at);

    float up = up_position(screen);
    float band = step(hairBottomPos.x, up) * step(up, hairTopPos.x);
    float along = clamp((up - hairBottomPos.x) / max(hairTopPos.x - hairBottomPos.x, 0.0001), 0.0, 1.0);
    float hair = person * mix(hairBottom.x, hairTop.x, along) * step(hairThreshold.x, person);
    float hair_weight = band * clamp(hairBlendAlpha.x, 0.0, 1.0);
    person = mix(person, hair, hair_weight);

    vec4 video = texture(s_texColor, v_texcoord0);
    vec4 camera = texture(s_cameraBackground, screen);
    vec4 covered = mix(video, camera, person);
    vec4 multiplied = mix(video, video * camera, person);
    o_color = mix(covered, multiplied, hair_weight * step(0.5, hairBlendType.x));
}

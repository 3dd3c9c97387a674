// The person mask of the segmentation, as the passes that cut the person out of the camera
// picture read it. The mask covers the screen, turned by u_maskRotate.x degrees (anticlockwise)
// about the screen centre to follow the device; its value is averaged over a 3 x 3 texel
// neighbourhood so that the cut-out edge does not show the mask's coarse texels.
uniform sampler2D s_segmentMask;
uniform vec4 u_maskRotate;

vec2 mask_position(vec2 screen) {
    float angle = radians(u_maskRotate.x);
    float c = cos(angle);
    float s = sin(angle);
    return mat2(c, s, -s, c) * (screen - 0.5) + 0.5;
}

float smoothed_mask(vec2 position) {
    vec2 texel = 1.0 / vec2(textureSize(s_segmentMask, 0));
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) sum += texture(s_segmentMask, position + vec2(x, y) * texel).r;
    }
    return sum / 9.0;
}

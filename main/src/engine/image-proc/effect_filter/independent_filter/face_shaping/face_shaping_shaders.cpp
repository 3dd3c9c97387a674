/*
 * Builds the three vertex shader texts by joining a variant's precision and uniform declarations
 * with shared GLSL pieces, and supplies one fragment shader. Each vertex shader keeps the grid
 * position and moves only the texture coordinate: for each face below face_count, up to four, the
 * face's 39 slots in `locations` feed a chain of stretch, scale and rotate steps. The fragment
 * shader then samples the input at the moved coordinate with alpha forced to 1. Two variants read
 * sliders and custom values from the `intensities` vec2 array and run face_beauty; the table
 * variant runs face_table from per-slot uniform arrays.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_shaders.h"

namespace ae {
namespace {

// The interface and the slot names every variant reads; `precision` and the two declarations
// before it differ by variant.
const char* const kInterface = R"(
attribute vec4 position;
attribute vec4 tex_coord;
varying vec2 v_tex_coord;
uniform lowp mat4 mvp_matrix;
uniform int face_count;
uniform int enable_detail_beauty;
uniform float global_scale_value;
const int landmark_counts = 39;
const int face_max_threshold = 4;
const float EPSILON = 0.5;
const float ZERO_EPSILON = 0.001;
#define G global_scale_value
#define FACE_LEFT 0
#define CHIN 1
#define FACE_RIGHT 2
#define NOSE_CENTER 3
#define EYE_LEFT 4
#define EYE_RIGHT 5
#define MOUTH_LEFT 6
#define MOUTH_RIGHT 7
#define CHIN_LEFT 8
#define CHIN_RIGHT 9
#define CHIN_LEFT_U 10
#define CHIN_RIGHT_U 11
#define NOSE_RIGHT_1 12
#define NOSE_RIGHT_2 13
#define NOSE_RIGHT_3 14
#define NOSE_RIGHT_4 15
#define NOSE_LEFT_1 16
#define NOSE_LEFT_2 17
#define NOSE_LEFT_3 18
#define NOSE_LEFT_4 19
#define EYEBROW_LEFT 20
#define EYEBROW_RIGHT 21
#define EYE_CORNER_RIGHT_INNER 22
#define EYE_CORNER_RIGHT_OUTER 23
#define EYE_CORNER_LEFT_INNER 24
#define EYE_CORNER_LEFT_OUTER 25
#define MOUTH_BOTTOM 31
#define NOSE_END 32
#define FACE_LEFT_1 33
#define FACE_RIGHT_1 34
#define FACE_LEFT_2 35
#define FACE_RIGHT_2 36
#define CHIN_HEIGHT_LEFT 37
#define CHIN_HEIGHT_RIGHT 38

vec2 aspect;
int face_base;
vec2 slot(int j) { return locations[face_base + j]; }
vec2 scaled(int j) { return slot(j) * aspect; }
vec2 mid(vec2 a, vec2 b) { return (a + b) * 0.5; }
vec2 blend(vec2 t0, vec2 q, float k) { return t0 + (q - t0) * k; }
)";

// The geometry every variant is built from.
const char* const kHelpers = R"(
// How far content near o moves toward t, fading to nothing at distance r from o; no move for a
// stretch that goes nowhere or reaches nowhere.
vec2 face_stretch(vec2 p, vec2 o, vec2 t, float r, float c) {
    vec2 d = t - o;
    float l = length(d);
    if (l <= 0.0 || r <= 0.0) return vec2(0.0);
    d = d * min(l, r) / l;
    float f = clamp(1.0 - length(p - o) / r, 0.0, 1.0);
    return d * (c > 1.5 ? f * f : f);
}
// The stretch of point p toward centre + (p - centre) * ratio.
vec2 toward(vec2 at, vec2 p, vec2 centre, float ratio, float r, float c) {
    return face_stretch(at, p, centre + (p - centre) * ratio, r, c);
}
// Both points of a pair toward their middle, the first one first; measured at `at`, or at the
// moving coordinate when at_q is true.
vec2 pair_toward_middle(vec2 q, vec2 at, bool at_q, vec2 a, vec2 b, float ratio, float radius_factor, float times,
                        float c) {
    vec2 o = mid(a, b);
    q -= toward(at_q ? q : at, a, o, ratio, length(a - o) * radius_factor, c) * times;
    q -= toward(at_q ? q : at, b, o, ratio, length(b - o) * radius_factor, c) * times;
    return q;
}
vec2 rotate_by_point(vec2 p, vec2 c, float a) {
    float r = radians(a);
    vec2 v = p - c;
    return c + vec2(v.x * cos(r) - v.y * sin(r), v.x * sin(r) + v.y * cos(r));
}
// The foci (xy and zw) of the ellipse over the scaled end points a and b.
vec4 calculate_eclipse(vec2 a, vec2 b) {
    float w = length(b - a);
    float h = w / 2.0;
    float e = sqrt(w * w - h * h);
    float rate = w > 0.0 ? (w - e) / w * 0.5 : 0.0;
    return vec4(a + (b - a) * rate, b - (b - a) * rate);
}
float eclipse_measure(vec2 x, vec4 foci) {
    vec2 s = x * aspect;
    return length(s - foci.xy) + length(s - foci.zw);
}
vec2 eclipse_scale(vec2 q, vec2 c, float s, float t) {
    if (s < t) q = c + (q - c) * smoothstep(0.0, 1.0, s / t);
    return q;
}
vec2 eclipse_rotate(vec2 q, vec2 c, float s, float t, float a) {
    if (s < t) {
        vec2 u = rotate_by_point(q, c, a);
        q = u + (q - u) * smoothstep(0.0, 1.0, s / t);
    }
    return q;
}
)";

// The sliders and custom values in "intensities", and the steps both per-effect variants share.
const char* const kIntensitySteps = R"(
#define eyeScale intensities[0].x
#define faceThin intensities[0].y
#define chinHeight intensities[1].x
#define chinWidth intensities[1].y
#define faceWidth intensities[2].x
#define jawEdgeWidth intensities[2].y
#define eyeDistance intensities[3].x
#define eyeAngle intensities[3].y
#define eyebrowDistance intensities[4].x
#define mouthWidth intensities[4].y
#define faceLength intensities[5].x
#define upperCountHeight intensities[5].y
#define middleCountHeight intensities[6].x
#define lowerCountHeight intensities[6].y
#define noseWingWidth intensities[7].x
#define noseBridgeWidth intensities[7].y
#define faceThinLR intensities[9].x
#define faceThinC intensities[9].y
#define faceThinLRC intensities[10].x
#define faceThinLRCU intensities[10].y
#define faceThinCRadius intensities[11].x
#define faceThinCCloseRadius intensities[11].y
#define faceThinCUpRadius intensities[12].x
#define faceWidthRatio intensities[12].y
#define faceWidth1Ratio intensities[13].x
#define faceWidth2Ratio intensities[13].y
#define faceWidthCURatio intensities[14].x
#define faceWidthCRatio intensities[14].y
#define faceWidthRadius intensities[15].x
#define faceWidth1Radius intensities[15].y
#define faceWidth2Radius intensities[16].x
#define faceWidthCURadius intensities[16].y
#define faceWidthCRadius intensities[17].x
#define faceThinLRRadius intensities[17].y

vec4 right_eye;
vec4 left_eye;
float right_eye_size;
float left_eye_size;

void eye_ellipses() {
    right_eye = calculate_eclipse(scaled(EYE_CORNER_RIGHT_INNER), scaled(EYE_CORNER_RIGHT_OUTER));
    right_eye_size = length(scaled(EYE_CORNER_RIGHT_INNER) - scaled(EYE_CORNER_RIGHT_OUTER));
    left_eye = calculate_eclipse(scaled(EYE_CORNER_LEFT_OUTER), scaled(EYE_CORNER_LEFT_INNER));
    left_eye_size = length(scaled(EYE_CORNER_LEFT_OUTER) - scaled(EYE_CORNER_LEFT_INNER));
}
vec2 right_eye_centre() { return mid(slot(EYE_CORNER_RIGHT_INNER), slot(EYE_CORNER_RIGHT_OUTER)); }
vec2 left_eye_centre() { return mid(slot(EYE_CORNER_LEFT_INNER), slot(EYE_CORNER_LEFT_OUTER)); }

vec2 eye_scale(vec2 t) {
    vec2 q = eclipse_scale(t, right_eye_centre(), eclipse_measure(t, right_eye), 1.8 * right_eye_size);
    q = eclipse_scale(q, left_eye_centre(), eclipse_measure(t, left_eye), 1.8 * left_eye_size);
    return blend(t, q, G * eyeScale * 0.45);
}
vec2 eye_angle(vec2 t) {
    vec2 q = eclipse_rotate(t, right_eye_centre(), eclipse_measure(t, right_eye), 1.5 * right_eye_size, 20.0);
    q = eclipse_rotate(q, left_eye_centre(), eclipse_measure(t, left_eye), 1.5 * left_eye_size, -20.0);
    return blend(t, q, (2.0 * eyeAngle - 1.0) * 0.3 * G);
}
vec2 nose_wing(vec2 t) {
    vec2 q = pair_toward_middle(t, t, true, slot(NOSE_LEFT_4), slot(NOSE_RIGHT_4), 0.4, 1.0, 0.4, 2.0);
    return blend(t, q, G * noseWingWidth);
}
vec2 mouth_width(vec2 t) {
    vec2 a = scaled(MOUTH_LEFT), b = scaled(MOUTH_RIGHT);
    float limit = 1.5 * length(a - b);
    float s = eclipse_measure(t, calculate_eclipse(a, b));
    if (!(s < limit)) return t;
    vec2 q = eclipse_scale(t, mid(slot(MOUTH_LEFT), slot(MOUTH_RIGHT)), s, limit);
    return blend(t, q, G * (2.0 * mouthWidth - 1.0) * 0.15);
}
// The face thin stretches after the two cheeks, which each variant sizes its own way.
vec2 thin_chin(vec2 q, float r0) {
    vec2 nose = slot(NOSE_CENTER), chin = slot(CHIN);
    vec2 o = nose + (chin - nose) * 0.7;
    q -= toward(q, chin, nose, faceThinC, r0 * faceThinCRadius, 1.0);
    q -= toward(q, slot(CHIN_LEFT), o, faceThinLRC, r0 * faceThinCCloseRadius, 1.0);
    q -= toward(q, slot(CHIN_RIGHT), o, faceThinLRC, r0 * faceThinCCloseRadius, 1.0);
    q -= toward(q, slot(CHIN_LEFT_U), o, faceThinLRCU, r0 * faceThinCUpRadius, 1.0);
    q -= toward(q, slot(CHIN_RIGHT_U), o, faceThinLRCU, r0 * faceThinCUpRadius, 1.0);
    return q;
}
vec2 eyebrow_centre() { return mid(scaled(EYEBROW_LEFT), scaled(EYEBROW_RIGHT)); }
vec2 eyebrow_distance(vec2 t, bool at_q) {
    vec2 p = t * aspect, q = p, ebc = eyebrow_centre();
    float r = length(scaled(EYEBROW_LEFT) - scaled(EYEBROW_RIGHT)) * 0.35;
    q -= toward(at_q ? q : p, scaled(EYEBROW_LEFT), ebc, 1.3, r, 1.0);
    q -= toward(at_q ? q : p, scaled(EYEBROW_RIGHT), ebc, 1.3, r, 1.0);
    return blend(t, q / aspect, G * (2.0 * eyebrowDistance - 1.0));
}
// Lengthens or shortens the upper third by pulling the forehead above the brows; shared scaled step.
vec2 upper_third(vec2 t, float v, float m) {
    vec2 q = t * aspect, ebc = eyebrow_centre(), nose = scaled(NOSE_END);
    vec2 o = ebc - (nose - ebc) * 0.7;
    q -= face_stretch(q, o, o + (ebc - o) * 0.2, length(o - ebc), 1.0);
    return blend(t, q / aspect, G * (2.0 * v - 1.0) * 0.55 * m);
}
// The middle third in scaled space, measured at the incoming coordinate.
vec2 middle_third_scaled(vec2 t, float v, float m) {
    vec2 p = t * aspect, q = p, ebc = eyebrow_centre(), nose = scaled(NOSE_END);
    vec2 o = mid(ebc, nose);
    float r = length(ebc - nose) * 1.5;
    q -= face_stretch(p, ebc, ebc + (o - ebc) * 0.4, r, 1.0);
    q -= toward(p, nose, o, 0.6, r, 1.0);
    return blend(t, q / aspect, G * (2.0 * v - 1.0) * 0.16 * m);
}
// The lower third: the chin toward the nose end, scaled, measured at P or at q.
vec2 lower_third(vec2 t, bool at_q, float k) {
    vec2 p = t * aspect, q = p, chin = scaled(CHIN), nose = scaled(NOSE_END);
    q -= toward(at_q ? q : p, chin, nose, 0.8, length(chin - nose) * 1.2, 1.0);
    return blend(t, q / aspect, k);
}
)";

// Default steps. face_thin scales its radii from the distance between the two eye points.
// eye_distance moves each eye toward a target 40% of the way from the eyes' midpoint, and the
// inner corners by the same ratio, with strength (1 - 2 * eyeDistance) * 0.25 * G, which is 0 at
// 0.5 and -0.25 at 1.0. thirds_together runs all three thirds at a weight of 0.3. The eyebrow step
// measures at the incoming coordinate, and faces whose nose centre lies within 0.03 of a texture
// edge are left unshaped.
const char* const kDefaultSteps = R"(
vec2 face_thin(vec2 t) {
    vec2 nose = slot(NOSE_CENTER);
    float r0 = length(scaled(EYE_LEFT) - scaled(EYE_RIGHT));
    vec2 q = t;
    q -= toward(q, slot(FACE_LEFT), nose, faceThinLR, r0 * faceThinLRRadius, 1.0);
    q -= toward(q, slot(FACE_RIGHT), nose, faceThinLR, r0 * faceThinLRRadius, 1.0);
    q = thin_chin(q, r0);
    return blend(t, q, G * 0.6 * faceThin);
}
vec2 eye_distance(vec2 t) {
    vec2 p = t * aspect, q = p;
    vec2 ic = mid(scaled(EYE_CORNER_LEFT_INNER), scaled(EYE_CORNER_RIGHT_INNER));
    vec2 el = scaled(EYE_LEFT), er = scaled(EYE_RIGHT), o = mid(el, er);
    float r1 = length(scaled(EYE_CORNER_RIGHT_INNER) - scaled(EYE_CORNER_RIGHT_OUTER)) * 1.15;
    vec2 t1 = o + (el - o) * 0.4;
    q -= face_stretch(p, el, t1, r1, 1.0);
    float ratio1 = length(t1 - el) / max(length(o - el), 1e-6);
    q -= toward(p, scaled(EYE_CORNER_LEFT_INNER), ic, ratio1, r1, 1.0);
    float r2 = length(scaled(EYE_CORNER_LEFT_INNER) - scaled(EYE_CORNER_LEFT_OUTER)) * 1.15;
    vec2 t3 = o + (er - o) * 0.4;
    q -= face_stretch(p, er, t3, r2, 1.0);
    float ratio2 = length(t3 - er) / max(length(o - er), 1e-6);
    q -= toward(p, scaled(EYE_CORNER_RIGHT_INNER), ic, ratio2, r2, 1.0);
    return blend(t, q / aspect, G * (1.0 - 2.0 * eyeDistance) * 0.25);
}
vec2 chin_height(vec2 t) {
    vec2 p = t * aspect, q = p, nose = scaled(NOSE_END), chin = scaled(CHIN);
    float r = length(chin - nose) * 0.6;
    q -= toward(p, chin, nose, 0.95, r, 1.0);
    q -= toward(p, scaled(CHIN_HEIGHT_LEFT), nose, 0.9, r, 1.0);
    q -= toward(p, scaled(CHIN_HEIGHT_RIGHT), nose, 0.9, r, 1.0);
    return blend(t, q / aspect, G * (1.0 - 2.0 * chinHeight) * 0.3);
}
vec2 chin_width(vec2 t) {
    vec2 p = t * aspect, q = p, mouth = scaled(MOUTH_BOTTOM);
    float r = length(scaled(CHIN_LEFT) - mouth) * 0.85;
    q -= toward(p, scaled(CHIN_LEFT), mouth, 0.8, r, 1.0);
    q -= toward(p, scaled(CHIN_RIGHT), mouth, 0.8, r, 1.0);
    return blend(t, q / aspect, G * 0.6 * chinWidth);
}
vec2 jaw(vec2 t) {
    vec2 p = t * aspect, q = p, nose = scaled(NOSE_END);
    float r = length(scaled(CHIN_LEFT_U) - nose) * 0.7;
    q -= toward(p, scaled(CHIN_LEFT_U), nose, 0.75, r, 1.0);
    q -= toward(p, scaled(CHIN_RIGHT_U), nose, 0.75, r, 1.0);
    return blend(t, q / aspect, G * jawEdgeWidth * 0.24);
}
vec2 face_width(vec2 t) {
    vec2 p = t * aspect, q = p;
    q = pair_toward_middle(q, p, false, scaled(FACE_LEFT), scaled(FACE_RIGHT), faceWidthRatio, faceWidthRadius, 0.8, 1.0);
    q = pair_toward_middle(q, p, false, scaled(FACE_LEFT_1), scaled(FACE_RIGHT_1), faceWidth1Ratio, faceWidth1Radius, 0.8,
                           1.0);
    q = pair_toward_middle(q, p, false, scaled(FACE_LEFT_2), scaled(FACE_RIGHT_2), faceWidth2Ratio, faceWidth2Radius, 1.0,
                           1.0);
    q = pair_toward_middle(q, p, false, scaled(CHIN_LEFT_U), scaled(CHIN_RIGHT_U), faceWidthCURatio, faceWidthCURadius,
                           1.0, 1.0);
    q = pair_toward_middle(q, p, false, scaled(CHIN_LEFT), scaled(CHIN_RIGHT), faceWidthCRatio, faceWidthCRadius, 1.0, 1.0);
    return blend(t, q / aspect, G * faceWidth * 0.56);
}
vec2 nose_bridge(vec2 t) {
    vec2 q = t;
    q = pair_toward_middle(q, t, true, slot(NOSE_LEFT_1), slot(NOSE_RIGHT_1), 0.95, 0.3, 1.0, 2.0);
    q = pair_toward_middle(q, t, true, slot(NOSE_LEFT_2), slot(NOSE_RIGHT_2), 0.9, 0.4, 1.0, 2.0);
    q = pair_toward_middle(q, t, true, slot(NOSE_LEFT_3), slot(NOSE_RIGHT_3), 0.7, 1.0, 1.0, 2.0);
    return blend(t, q, G * 0.7 * noseBridgeWidth);
}
vec2 down(vec2 t, float v, float m) { return lower_third(t, false, G * (2.0 * v - 1.0) * 0.32 * m); }
vec2 middle(vec2 t, float v, float m) { return middle_third_scaled(t, v, m); }
vec2 up(vec2 t, float v, float m) { return upper_third(t, v, m); }
vec2 thirds_together(vec2 t) {
    t = down(t, faceLength, 0.3);
    t = middle(t, faceLength, 0.3);
    return up(t, faceLength, 0.3);
}
bool shaped(vec2 nose) { return !(nose.x < 0.03 || nose.x > 0.97 || nose.y < 0.03 || nose.y > 0.97); }
#define EYEBROW_AT_Q false
)";

// Low-precision steps. face_thin sizes every radius as 0.35 of the face's width. The stretches
// measure at the moving coordinate, and eye_distance signs its strength as (2 * eyeDistance - 1) *
// 0.25. thirds_together feeds all three thirds faceLength * 0.6, so a face length of 1.0 becomes
// 0.6, a signed strength of 0.2. The middle third works in unscaled texture space, and shaped()
// excludes a nose exactly on the 0.03 or 0.97 border.
const char* const kLowPrecisionSteps = R"(
vec2 face_thin(vec2 t) {
    vec2 nose = slot(NOSE_CENTER);
    float r0 = length(slot(FACE_RIGHT) - slot(FACE_LEFT)) * 0.35;
    vec2 q = t;
    q -= toward(q, slot(FACE_LEFT), nose, faceThinLR, r0, 1.0);
    q -= toward(q, slot(FACE_RIGHT), nose, faceThinLR, r0, 1.0);
    q = thin_chin(q, r0);
    return blend(t, q, faceThin * 0.7 * G);
}
vec2 eye_distance(vec2 t) {
    vec2 q = t * aspect, el = scaled(EYE_LEFT), er = scaled(EYE_RIGHT), o = mid(el, er);
    float r = length(el - er) * 0.45;
    q -= toward(q, el, o, 0.4, r, 1.0) * 0.5;
    q -= toward(q, er, o, 0.4, r, 1.0) * 0.5;
    return blend(t, q / aspect, (2.0 * eyeDistance - 1.0) * 0.25 * G);
}
vec2 chin_height(vec2 t) {
    vec2 q = t * aspect, mouth = scaled(MOUTH_BOTTOM), chin = scaled(CHIN);
    q -= toward(q, chin, mouth, 0.9, length(chin - mouth) * 1.4, 1.0);
    return blend(t, q / aspect, (1.0 - 2.0 * chinHeight) * 0.7 * G);
}
// Both points of a pair toward a third point, at q in scaled space, within half their distance.
vec2 pair_toward_point(vec2 t, int a, int b, int centre, float ratio, float k) {
    vec2 q = t * aspect, c = scaled(centre);
    float r = length(scaled(a) - scaled(b)) * 0.5;
    q -= toward(q, scaled(a), c, ratio, r, 1.0);
    q -= toward(q, scaled(b), c, ratio, r, 1.0);
    return blend(t, q / aspect, k);
}
vec2 chin_width(vec2 t) { return pair_toward_point(t, CHIN_LEFT, CHIN_RIGHT, MOUTH_BOTTOM, 0.85, chinWidth * 0.7 * G); }
vec2 jaw(vec2 t) { return pair_toward_point(t, CHIN_LEFT_U, CHIN_RIGHT_U, NOSE_END, 0.75, jawEdgeWidth * 0.25 * G); }
vec2 face_width(vec2 t) {
    vec2 q = t * aspect;
    q = pair_toward_middle(q, q, true, scaled(FACE_LEFT_1), scaled(FACE_RIGHT_1), 0.9, 1.0, 0.8, 1.0);
    q = pair_toward_middle(q, q, true, scaled(CHIN_LEFT_U), scaled(CHIN_RIGHT_U), 0.85, 1.0, 1.0, 1.0);
    return blend(t, q / aspect, faceWidth * G);
}
vec2 nose_bridge(vec2 t) {
    vec2 q = t;
    q = pair_toward_middle(q, t, true, slot(NOSE_LEFT_1), slot(NOSE_RIGHT_1), 0.95, 1.0, 0.7, 2.0);
    q = pair_toward_middle(q, t, true, slot(NOSE_LEFT_2), slot(NOSE_RIGHT_2), 0.9, 1.0, 0.7, 2.0);
    q = pair_toward_middle(q, t, true, slot(NOSE_LEFT_3), slot(NOSE_RIGHT_3), 0.7, 1.0, 0.7, 2.0);
    return blend(t, q, noseBridgeWidth * G);
}
vec2 down(vec2 t, float v, float m) { return lower_third(t, true, (2.0 * v - 1.0) * 0.4 * G); }
vec2 middle(vec2 t, float v, float m) {
    vec2 q = t, ebc = mid(slot(EYEBROW_LEFT), slot(EYEBROW_RIGHT)), nose = slot(NOSE_END);
    vec2 o = mid(ebc, nose);
    float r = length(ebc - nose) * 1.5;
    q -= face_stretch(q, ebc, ebc + (o - ebc) * 0.4, r, 1.0);
    q -= toward(q, nose, o, 0.6, r, 1.0);
    return blend(t, q, (2.0 * v - 1.0) * 0.2 * G);
}
vec2 up(vec2 t, float v, float m) { return upper_third(t, v, 1.0); }
vec2 thirds_together(vec2 t) {
    float v = faceLength * 0.6;
    t = down(t, v, 1.0);
    t = middle(t, v, 1.0);
    return up(t, v, 1.0);
}
bool shaped(vec2 nose) { return nose.x > 0.03 && nose.x < 0.97 && nose.y > 0.03 && nose.y < 0.97; }
#define EYEBROW_AT_Q true
)";

// The per-effect variants' order of effects.
const char* const kFaceBeauty = R"(
vec2 face_beauty(int i, vec2 t) {
    face_base = landmark_counts * i;
    if (!shaped(slot(NOSE_CENTER))) return t;
    if (eyeScale > ZERO_EPSILON || eyeAngle != EPSILON) eye_ellipses();
    if (eyeScale > ZERO_EPSILON) t = eye_scale(t);
    if (faceThin > ZERO_EPSILON) t = face_thin(t);
    if (enable_detail_beauty != 1) return t;
    if (eyeAngle != EPSILON) t = eye_angle(t);
    if (eyeDistance != EPSILON) t = eye_distance(t);
    if (chinHeight != EPSILON) t = chin_height(t);
    if (chinWidth > ZERO_EPSILON) t = chin_width(t);
    if (jawEdgeWidth > ZERO_EPSILON) t = jaw(t);
    if (faceWidth > ZERO_EPSILON) t = face_width(t);
    if (noseWingWidth > ZERO_EPSILON) t = nose_wing(t);
    if (noseBridgeWidth > ZERO_EPSILON) t = nose_bridge(t);
    if (eyebrowDistance != EPSILON) t = eyebrow_distance(t, EYEBROW_AT_Q);
    if (mouthWidth != EPSILON) t = mouth_width(t);
    if (faceLength != EPSILON) t = thirds_together(t);
    if (lowerCountHeight != EPSILON) t = down(t, lowerCountHeight, 1.0);
    if (middleCountHeight != EPSILON) t = middle(t, middleCountHeight, 1.0);
    if (upperCountHeight != EPSILON) t = up(t, upperCountHeight, 1.0);
    return t;
}
#define SCREEN_SIZE intensities[8]
#define SHAPE_FACE face_beauty
)";

// Table variant. The eye-thin loop runs over 9 slots: type 0 stretches origin toward the target
// slot within 0.35 face width, type 1 stretches toward the point 70% of the way from nose to chin
// with that radius scaled, and type 3 scales inside an ellipse; these run in unscaled space. With
// enable_detail_beauty at 0, the 32 warping slots are skipped. In them, type 1 pulls the forehead
// toward the brow centre, types 4 and 5 pull the brow centre or nose end toward their midpoint,
// and types 2 and 3 rotate or scale in an ellipse. Any other type value moves nothing.
const char* const kTableSteps = R"(
uniform float screen_width;
uniform float screen_height;
uniform float intensities_warping[32];
uniform int origin_warping[32];
uniform int target_warping[32];
uniform float radius_radio_warping[32];
uniform float target_radio_warping[32];
uniform float effect_radio_warping[32];
uniform int effect_type[32];
uniform float intensities_eye_thin[9];
uniform int origin_eye_thin[9];
uniform int target_eye_thin[9];
uniform float radius_radio_eye_thin[9];
uniform float target_radio_eye_thin[9];
uniform float effect_radio_eye_thin[9];
uniform int effect_eye_thin[9];

// One stretch of origin o toward target + (o - target) * tr; in scaled space when `space` is aspect.
vec2 face_warping(vec2 t, vec2 o, vec2 target, vec2 space, float radius, float tr, float strength) {
    vec2 p = t * space;
    vec2 q = p - face_stretch(p, o, target + (o - target) * tr, radius, 1.0);
    return blend(t, q / space, strength);
}
vec2 eclipse_calc(vec2 t, int o, int target, float rr, float strength, float angle, bool scale) {
    vec2 a = scaled(o), b = scaled(target), c = mid(slot(o), slot(target));
    float limit = length(a - b) * rr;
    float s = eclipse_measure(t, calculate_eclipse(a, b));
    vec2 q = scale ? eclipse_scale(t, c, s, limit) : eclipse_rotate(t, c, s, limit, angle);
    return blend(t, q, strength);
}
vec2 face_table(int i, vec2 t) {
    face_base = landmark_counts * i;
    vec2 nose = slot(NOSE_CENTER);
    if (nose.x < 0.03 || nose.x > 0.97 || nose.y < 0.03 || nose.y > 0.97) return t;
    float fw = length(slot(FACE_LEFT) - slot(FACE_RIGHT)) * 0.35;
    vec2 ebc = mid(slot(EYEBROW_LEFT), slot(EYEBROW_RIGHT)), nose_end = slot(NOSE_END);
    vec2 thin_origin = nose + (slot(CHIN) - nose) * 0.7;
    for (int j = 0; j < 9; j++) {
        int type = effect_eye_thin[j];
        float strength = intensities_eye_thin[j] * effect_radio_eye_thin[j] * G;
        if (type == 0 || type == 1) {
            vec2 target = type == 1 ? thin_origin : slot(target_eye_thin[j]);
            float radius = type == 1 ? fw * radius_radio_eye_thin[j] : fw;
            t = face_warping(t, slot(origin_eye_thin[j]), target, vec2(1.0), radius, target_radio_eye_thin[j], strength);
        } else if (type == 3) {
            t = eclipse_calc(t, origin_eye_thin[j], target_eye_thin[j], radius_radio_eye_thin[j], strength, 0.0, true);
        }
    }
    if (enable_detail_beauty == 0) return t;
    for (int j = 0; j < 32; j++) {
        int type = effect_type[j];
        float strength = intensities_warping[j] * effect_radio_warping[j] * G;
        vec2 o = scaled(origin_warping[j]), target = scaled(target_warping[j]);
        float radius = length(o - target) * radius_radio_warping[j];
        if (type == 1) {
            o = (ebc - (nose_end - ebc) * 0.7) * aspect;
            target = ebc * aspect;
            radius = length(o - target);
        } else if (type == 4 || type == 5) {
            o = (type == 4 ? ebc : nose_end) * aspect;
            target = mid(ebc, nose_end) * aspect;
            radius = length(ebc - nose_end) * 1.5;
        }
        if (type == 0 || type == 1 || type == 4 || type == 5) {
            t = face_warping(t, o, target, aspect, radius, target_radio_warping[j], strength);
        } else if (type == 2 || type == 3) {
            t = eclipse_calc(t, origin_warping[j], target_warping[j], radius_radio_warping[j], strength,
                             target_radio_warping[j], type == 3);
        }
    }
    return t;
}
#define SCREEN_SIZE vec2(screen_width, screen_height)
#define SHAPE_FACE face_table
)";

// Every variant: each face of the frame shapes the coordinate the faces before it left.
const char* const kMain = R"(
void main() {
    aspect = vec2(SCREEN_SIZE.x / max(SCREEN_SIZE.y, 1.0), 1.0);
    gl_Position = mvp_matrix * position;
    vec2 t = tex_coord.xy;
    for (int i = 0; i < face_max_threshold; i++) {
        if (i >= face_count) break;
        t = SHAPE_FACE(i, t);
    }
    v_tex_coord = t;
}
)";

// Joins the pieces in dependency order: precision and the locations (and intensities)
// declarations, which kInterface's slot() needs, then helpers, the variant's steps, the face chain
// and main. Each branch supplies its own SHAPE_FACE and SCREEN_SIZE macros. locations[156] holds 4
// faces of 39 slots.
std::string compose(FaceShapingVariant variant) {
    switch (variant) {
        // lowp floats and lowp point coordinates, with the intensities at mediump.
        case FaceShapingVariant::LOW_PRECISION:
            // The screen size in "intensities" exceeds the range low precision guarantees (+-2).
            return std::string("precision lowp float;\nuniform lowp vec2 locations[156];\n"
                               "uniform mediump vec2 intensities[18];\n") +
                   kInterface + kHelpers + kIntensitySteps + kLowPrecisionSteps + kFaceBeauty + kMain;
        // No intensities array here: kTableSteps declares its own tables and the screen size as
        // two floats.
        case FaceShapingVariant::TABLE:
            return std::string("precision highp float;\nuniform highp vec2 locations[156];\n") + kInterface + kHelpers +
                   kTableSteps + kMain;
        // Every variant other than the two above composes as the default.
        default:
            // Points and the screen size need more than low precision's 8 bits and +-2 range.
            return std::string("precision highp float;\nuniform highp vec2 locations[156];\n"
                               "uniform highp vec2 intensities[18];\n") +
                   kInterface + kHelpers + kIntensitySteps + kDefaultSteps + kFaceBeauty + kMain;
    }
}

}  // namespace

// Composes all three texts on the first call and then returns references into the static array,
// which stay valid for the program's lifetime. The index is the enum's integer value, so the array
// order DEFAULT, LOW_PRECISION, TABLE has to match those values.
const std::string& face_shaping_vertex_shader(FaceShapingVariant variant) {
    static const std::string kTexts[] = {compose(FaceShapingVariant::DEFAULT),
                                         compose(FaceShapingVariant::LOW_PRECISION),
                                         compose(FaceShapingVariant::TABLE)};
    return kTexts[static_cast<int>(variant)];
}

const std::string& face_shaping_fragment_shader() {
    // Samples the moved coordinate and drops the input's alpha, so the output is always opaque.
    static const std::string kText =
        "precision highp float;\n"
        "varying vec2 v_tex_coord;\n"
        "uniform sampler2D color_map;\n"
        "void main() { gl_FragColor = vec4(texture2D(color_map, v_tex_coord).rgb, 1.0); }\n";
    return kText;
}

}  // namespace ae

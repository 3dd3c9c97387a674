#!/usr/bin/env python3
"""Writes main/src/engine/base/data/face_model_tables.cpp: the face model's data tables.

The face tracker gives 190 landmarks whose roles the geometry code relies on (contour 0-12 with
72-83 between them, eyes 13-20/88-95 and 30-37/98-105, brows 22-29/84-85 and 39-46/86-87, nose
47-57 and 108-115, mouth 58-71 and 116-131). Everything else follows from one neutral front face,
LAYOUT below (x to the right, y up, the face inside the unit square):

  * the standard face is LAYOUT itself for landmarks 0-150;
  * the dense texture coordinates are LAYOUT mapped into the face texture (one affine map), with the
    derived dense points built by the same construction the engine runs on a tracked face, taken at
    a front pose; points that construction never writes get their own places (frame border on the
    texture edges, the two eyeballs as circles about the eye centres);
  * every triangle table is a Delaunay triangulation of its region's points in the texture layout,
    led by the model's anchor triangles and trimmed from its outer edge to the model's size;
  * but the face mesh, which the beauty pass redraws the whole frame through, is a triangulation
    bounded by the far ring (points 480-495) with nothing trimmed, so that it leaves no gap and no
    overlap anywhere inside that ring (see "the face mesh" below for how it is built).

Run it from the repository root after changing LAYOUT; the output is committed.
"""
import math
import sys
from fractions import Fraction

DENSE = 496

# ---- the neutral face (landmark index -> (x, y)) --------------------------------------------------
LAYOUT = {}


def put(i, x, y):
    LAYOUT[i] = (x, y)


def mirror(src, dst):
    x, y = LAYOUT[src]
    put(dst, 1.0 - x, y)


CONTOUR_MAIN = [(0.08, 0.81), (0.11, 0.67), (0.14, 0.53), (0.19, 0.39), (0.26, 0.26), (0.35, 0.15),
                (0.50, 0.10)]
for i, (x, y) in enumerate(CONTOUR_MAIN):
    put(i, x, y)
for i in range(6):
    put(12 - i, 1.0 - CONTOUR_MAIN[i][0], CONTOUR_MAIN[i][1])
CONTOUR = [0, 72, 1, 73, 2, 74, 3, 75, 4, 76, 5, 77, 6, 78, 7, 79, 8, 80, 9, 81, 10, 82, 11, 83, 12]
for k in range(1, 25, 2):  # between two main points, pushed a little away from the face centre
    (ax, ay), (bx, by) = LAYOUT[CONTOUR[k - 1]], LAYOUT[CONTOUR[k + 1]]
    mx, my = (ax + bx) / 2, (ay + by) / 2
    put(CONTOUR[k], 0.5 + (mx - 0.5) * 1.03, 0.5 + (my - 0.5) * 1.03)

# Eyes: a ring of 16 landmarks from the inner corner over the upper lid to the outer corner and back.
EYE1_RING = [17, 91, 16, 90, 15, 89, 14, 88, 13, 95, 20, 94, 19, 93, 18, 92]
EYE2_RING = [30, 98, 31, 99, 32, 100, 33, 101, 34, 102, 35, 103, 36, 104, 37, 105]
EYE_HALF_WIDTH, EYE_HALF_HEIGHT = 0.09, 0.035
for ring, cx, side in ((EYE1_RING, 0.30, 1.0), (EYE2_RING, 0.70, -1.0)):
    for l, landmark in enumerate(ring):
        phi = l * math.pi / 8
        put(landmark, cx + side * EYE_HALF_WIDTH * math.cos(phi),
            0.78 + EYE_HALF_HEIGHT * math.sin(phi))
# Lid creases above the upper lids (97 over 16, 21 over 90, 96 over 89 and their mirrors).
for crease, lid in ((97, 16), (21, 90), (96, 89)):
    x, y = LAYOUT[lid]
    put(crease, x, y + 0.03)
for src, dst in ((97, 107), (21, 38), (96, 106)):
    mirror(src, dst)

# Brows: outer tip, upper arc outwards to inwards, lower arc under it.
for i, x, y in ((22, 0.14, 0.90), (84, 0.18, 0.94), (23, 0.23, 0.96), (24, 0.29, 0.965), (25, 0.35, 0.955),
                (85, 0.41, 0.94), (29, 0.22, 0.915), (28, 0.29, 0.925), (27, 0.35, 0.915), (26, 0.41, 0.905)):
    put(i, x, y)
for src, dst in ((22, 43), (84, 87), (23, 42), (24, 41), (25, 40), (85, 86), (29, 44), (28, 45), (27, 46),
                 (26, 39)):
    mirror(src, dst)

# Nose: bridge 108-110, sides and base 47-56, tip 57, nostrils 51-52, 111-115.
for i, x, y in ((108, 0.50, 0.80), (109, 0.50, 0.68), (110, 0.50, 0.58), (57, 0.50, 0.50), (115, 0.50, 0.44),
                (47, 0.45, 0.72), (48, 0.43, 0.62), (49, 0.41, 0.53), (50, 0.40, 0.47), (51, 0.45, 0.455),
                (111, 0.47, 0.62), (113, 0.46, 0.50)):
    put(i, x, y)
for src, dst in ((47, 56), (48, 55), (49, 54), (50, 53), (51, 52), (111, 112), (113, 114)):
    mirror(src, dst)

# Mouth: corners 58/62, outer lips 59-61 and 63-65 with 116-123 between, inner lips, philtrum, chin.
for i, x, y in ((58, 0.38, 0.30), (59, 0.43, 0.335), (60, 0.50, 0.34), (64, 0.50, 0.245), (65, 0.43, 0.26),
                (66, 0.40, 0.30), (67, 0.50, 0.315), (69, 0.50, 0.285), (70, 0.45, 0.31), (124, 0.45, 0.29),
                (116, 0.405, 0.32), (117, 0.465, 0.34), (123, 0.405, 0.275), (122, 0.465, 0.25),
                (126, 0.46, 0.39), (128, 0.42, 0.20), (129, 0.50, 0.19), (131, 0.50, 0.14)):
    put(i, x, y)
for src, dst in ((58, 62), (59, 61), (65, 63), (66, 68), (70, 71), (124, 125), (116, 119), (117, 118),
                 (123, 120), (122, 121), (126, 127), (128, 130)):
    mirror(src, dst)

# Cheeks (a 3x3 grid each side), lower cheeks, glabella and mid-forehead.
cheek = 132
for x in (0.18, 0.25, 0.32):
    for y in (0.62, 0.52, 0.42):
        put(cheek, x, y)
        mirror(cheek, cheek + 9)
        cheek += 1
for i, x, y in ((151, 0.28, 0.33), (153, 0.37, 0.19), (155, 0.31, 0.42 - 0.05)):
    put(i, x, y)
    mirror(i, i + 1)
put(150, 0.50, 0.88)
put(157, 0.50, 0.93)
# Landmarks 158-189 are tracker points the dense mesh replaces by its own; they sit on the mid line.
for i in range(158, 190):
    put(i, 0.5, 0.02 + 0.005 * (i - 158))
assert sorted(LAYOUT) == list(range(190)), sorted(set(range(190)) - set(LAYOUT))

# Rows given by the face model itself take precedence over the neutral face.
STANDARD_FIRST_ROWS = {0: (0.08, 0.81), 1: (0.11, 0.67), 2: (0.14, 0.53), 3: (0.19, 0.39)}
TEXTURE_FIRST_ROWS = {0: (0.1581, 0.6144), 1: (0.1582, 0.5499), 2: (0.174, 0.4865)}

# ---- texture layout -----------------------------------------------------------------------------
SU, SV = 0.81, 0.46
OU = TEXTURE_FIRST_ROWS[0][0] - SU * LAYOUT[0][0]
OV = TEXTURE_FIRST_ROWS[0][1] - SV * LAYOUT[0][1]


def to_texture(p):
    return (OU + SU * p[0], OV + SV * p[1])


P = [None] * DENSE
for i in range(190):
    P[i] = TEXTURE_FIRST_ROWS.get(i, to_texture(LAYOUT[i]))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(s, a):
    return (s * a[0], s * a[1])


def scale(src, s, centre):
    return add(centre, mul(s, sub(src, centre)))


def mean(points):
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


# The dense construction as the engine runs it, at a front pose unless a head pose (degrees) is given.
YAW_CORRECTION = [0.02, 0.03, 0.04, 0.05, 0.06, 0.05, 0.04, 0.03, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02,
                  0.02, 0.03, 0.04, 0.05, 0.06, 0.05, 0.04, 0.03, 0.02]


def construct(P, yaw=0.0, pitch=0.0):
    yaw, pitch = max(-30.0, min(30.0, yaw)), max(-20.0, min(20.0, pitch))
    y = yaw / 30
    k = 0.15 * y
    c = [P[i] for i in CONTOUR]
    r = mean([P[2], P[10]])
    first = [1.06, 1.06, 1.06, 1.06, 1.06, 1.07, 1.07, 1.08, 1.08, 1.08, 1.07, 1.06, 1.06, 1.06, 1.07, 1.08,
             1.08, 1.08, 1.07, 1.07, 1.06, 1.06, 1.06, 1.06, 1.06]
    second = [1.39, 1.39, 1.39, 1.39, 1.39, 1.4, 1.4, 1.41, 1.41, 1.41, 1.4, 1.39, 1.39, 1.39, 1.4, 1.41,
              1.41, 1.41, 1.4, 1.4, 1.39, 1.39, 1.39, 1.39, 1.39]
    third = [1.59, 1.59, 1.59, 1.59, 1.59, 1.6, 1.6, 1.61, 1.61, 1.61, 1.6, 1.59, 1.59, 1.59, 1.6, 1.61,
             1.61, 1.61, 1.6, 1.6, 1.59, 1.59, 1.59, 1.59, 1.59]
    # A turned head widens the rings on one side; past a few degrees the far side's contour is pulled in.
    for i in range(25):
        if yaw > 0 and i >= 14:
            first[i] += k
            third[i] += k
        if yaw <= 0 and i <= 10:
            first[i] -= k
            third[i] -= k
        if pitch < 0:
            third[i] += 0.35 * abs(pitch) / 20
    threshold = 3 if pitch > 0 else 5
    for i in range(13):
        for n in (i, 24 - i):
            P[158 + n] = scale(c[n], first[n], r)
            P[455 + n] = c[n]
        pulled = 24 - i if yaw > threshold else (i if yaw < -threshold else None)
        if pulled is not None:
            first[pulled] -= YAW_CORRECTION[pulled]
            c[pulled] = scale(c[pulled], first[pulled], r)
            P[CONTOUR[pulled]] = c[pulled]
    for i in range(25):
        P[301 + i] = scale(c[i], second[i], P[109] if (i <= 2 or i >= 22) else P[110])
        P[335 + i] = scale(c[i], third[i], r)
    P[453] = mean([P[i] for i in (15, 19, 89, 90, 93, 94)])
    P[454] = mean([P[i] for i in (32, 36, 99, 100, 103, 104)])
    A = (2.0, 1.7, 1.4, 0.8, 0, 0.8, 1.4, 1.7, 2.0)
    B = (0.7, 1.0, 1.2, 1.4, 1.6, 1.4, 1.2, 1.0, 0.7)
    for k in range(9):
        target = P[454] if k < 4 else (P[108] if k == 4 else P[453])
        P[183 + k] = add(add(P[108], mul(B[k], sub(P[108], P[115]))), mul(A[k], sub(target, P[108])))
    for k in range(9):
        P[216 + k] = scale(P[183 + k], 1.1, P[108])
        P[326 + k] = scale(P[183 + k], 1.35, P[108])
    cc, D, E = P[108], sub(P[54], P[49]), sub(P[109], P[115])
    s = 0.2 * y
    lift = 0.25 * pitch / 20 if pitch < 0 else 0.3 * pitch / 20
    u, v = lift + 1.55, lift + 1.8
    if yaw > 0:
        g, a, b, e, ua, va, vb, ub = 2.6 - 1.5 * s, 1.3 - 1.3 * s, -1.3, -2.6, u - 1.2 * s, v - s, v, u
    else:
        g, a, b, e, ua, va, vb, ub = 2.6, 1.3, -1.3 - 1.3 * s, -2.6 - 1.5 * s, u, v, v + s, u + 1.2 * s
    P[360] = add(add(cc, mul(g, D)), mul(1.45 * ua, E))
    P[361] = add(add(cc, mul(a, D)), mul(1.45 * va, E))
    P[362] = add(cc, mul(1.45 * (lift + 1.95), E))
    P[363] = add(add(cc, mul(b, D)), mul(1.45 * vb, E))
    P[364] = add(add(cc, mul(e, D)), mul(1.45 * ub, E))
    for m in range(5):
        P[365 + m] = scale(P[360 + m], 1.1, cc)
        P[370 + m] = scale(P[360 + m], 1.6, cc)
    for target, centre, source, f in ((235, 29, 22, 2.0), (236, 22, 84, 3.5), (237, 29, 23, 2.0),
                                      (238, 28, 24, 2.0), (239, 27, 25, 2.0), (240, 26, 85, 2.0),
                                      (241, 39, 86, 2.0), (242, 46, 40, 2.0), (243, 45, 41, 2.0),
                                      (244, 44, 42, 2.0), (245, 43, 87, 3.5), (246, 44, 43, 2.0)):
        if target == 246 and yaw > 0:
            f = 2.0 - y
        if target == 235 and yaw <= 0:
            f = 2.0 + y
        P[target] = scale(P[source], f, P[centre])
    eye_factors = [1.4, 1.6, 1.7, 1.9, 1.9, 1.7, 1.6, 1.6, 1.5, 1.6, 1.7, 1.9, 1.9, 1.7, 1.7, 1.6]
    shift = mul(0.2, sub(P[108], P[110]))
    weights = [0, 0.3, 0.6, 0.75, 0.8, 0.75, 0.6, 0.3]
    for l in range(32):
        source = (EYE1_RING + EYE2_RING)[l]
        f = eye_factors[l % 16]
        if yaw > 0 and l >= 16:
            f *= 1 - 0.25 * y
        if yaw <= 0 and l < 16:
            f *= 1 + 0.25 * y
        p = scale(P[source], f, P[453] if l < 16 else P[454])
        w = weights[l % 8]
        if l % 16 in range(1, 8):
            p = add(p, mul(w, shift))
        elif l % 16 in range(9, 16):
            p = sub(p, mul(w, shift))
        P[247 + l] = p
    for target, a, b, w in ((225, 258, 50, 0.75), (226, 258, 50, 0.5), (227, 258, 50, 0.25), (228, 274, 53, 0.75),
                            (229, 274, 53, 0.5), (230, 274, 53, 0.25), (231, 50, 58, 0.67), (232, 50, 58, 0.34),
                            (233, 53, 62, 0.67), (234, 53, 62, 0.34)):
        P[target] = add(mul(w, P[a]), mul(1 - w, P[b]))
    far = [(480, 362, 372, 180), (481, 364, 374, 180), (495, 360, 370, 180)]
    far += [(482 + m, m, 335 + 2 * m, 200) for m in range(13)]
    return far


# Points the construction never writes.
BORDER = []
for k in range(6):
    BORDER += [(k / 6, 0.0), (1.0, k / 6), (1 - k / 6, 1.0), (0.0, 1 - k / 6)]
for k, p in enumerate(BORDER):
    P[192 + k] = p
for k in range(22):  # a second, offset set of border samples
    P[279 + k] = BORDER[k][0] * 0.5 + BORDER[(k + 4) % 24][0] * 0.5, BORDER[k][1] * 0.5 + BORDER[(k + 4) % 24][1] * 0.5
    P[279 + k] = (min(max(P[279 + k][0], 0.0), 1.0), min(max(P[279 + k][1], 0.0), 1.0))
EYEBALL_RADIUS = 0.03
for centre, base, eye_ring in ((375, 376, EYE1_RING), (395, 396, EYE2_RING)):
    cx, cy = to_texture(mean([LAYOUT[i] for i in eye_ring]))
    P[centre] = (cx, cy)
    for i in range(19):
        a = 2 * math.pi * i / 19
        P[base + i] = (cx + SU * EYEBALL_RADIUS * math.cos(a), cy + SV * EYEBALL_RADIUS * math.sin(a) * 1.0)
for i in range(19):
    P[415 + i] = sub(mul(1.2, P[376 + i]), mul(0.2, P[375]))
    P[434 + i] = sub(mul(1.2, P[396 + i]), mul(0.2, P[395]))


def dense(P, yaw=0.0, pitch=0.0):
    """Runs the construction on P, whose landmarks (0-189) are set, far ring included."""
    for target, a, b, w in construct(P, yaw, pitch):
        P[target] = add(mul(1 - w, P[a]), mul(w, P[b]))
    return P


dense(P)
assert all(p is not None for p in P)
# The neutral face as the store gives it for a tracked front face: the same construction run on the
# landmarks themselves, not on their places in the texture (which moves the first contour rows).
NEUTRAL_DENSE = dense([LAYOUT[i] for i in range(190)] + [None] * (DENSE - 190))

# ---- triangulation ------------------------------------------------------------------------------


def orient(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def in_circle(a, b, c, d, slack=1e-14):
    if orient(a, b, c) < 0:
        b, c = c, b
    ax, ay = a[0] - d[0], a[1] - d[1]
    bx, by = b[0] - d[0], b[1] - d[1]
    cx, cy = c[0] - d[0], c[1] - d[1]
    return ((ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
            (cx * cx + cy * cy) * (ax * by - bx * ay)) > slack


def bowyer_watson(ids, pos, slack=1e-14):
    """Delaunay triangulation of the points inside an enclosing triangle, whose corners are the ids
    -1, -2 and -3; returns the triangles (in no particular orientation) and the positions."""
    pts = {i: pos[i] for i in ids}
    xs = [p[0] for p in pts.values()]
    ys = [p[1] for p in pts.values()]
    span = max(max(xs) - min(xs), max(ys) - min(ys)) * 20
    mx, my = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    pts[-1], pts[-2], pts[-3] = (mx - span, my - span), (mx + span, my - span), (mx, my + span)
    tris = [(-1, -2, -3)]
    for i in ids:
        p = pts[i]
        bad = [t for t in tris if in_circle(pts[t[0]], pts[t[1]], pts[t[2]], p, slack)]
        edges = {}
        for t in bad:
            for e in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
                key = tuple(sorted(e))
                edges[key] = None if key in edges else e
        tris = [t for t in tris if t not in bad]
        for e in edges.values():
            if e is not None:
                tris.append((e[0], e[1], i))
    return tris, pts


def delaunay(ids, pos):
    """Bowyer-Watson; returns counter-clockwise triangles of point ids."""
    tris, pts = bowyer_watson(ids, pos)
    out = []
    for t in tris:
        if min(t) < 0:
            continue
        a, b, c = t
        if orient(pts[a], pts[b], pts[c]) < 0:
            b, c = c, b
        out.append((a, b, c))
    return out


def fit(name, ids, count, lead, pos):
    ids = sorted(set(ids) | {i for t in lead for i in t})
    tris = delaunay(ids, pos)
    lead_keys = {frozenset(t) for t in lead}
    tris = [t for t in tris if frozenset(t) not in lead_keys]
    want = count - len(lead)
    centre = mean([pos[i] for i in ids])
    while len(tris) > want:
        use = {}
        for t in tris + list(lead):
            for e in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
                key = frozenset(e)
                use[key] = use.get(key, 0) + 1
        outer = [t for t in tris if any(use[frozenset(e)] == 1 for e in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])))]
        far = max(outer, key=lambda t: (sum((mean([pos[i] for i in t])[k] - centre[k]) ** 2 for k in (0, 1)), t))
        tris.remove(far)
    if len(tris) < want:
        sys.exit(f"{name}: only {len(tris) + len(lead)} triangles for {count}")
    return led_by(lead, tris, pos)


def led_by(lead, tris, pos):
    """The anchor triangles first, then the rest from the top row down, left to right."""
    tris = sorted(tris, key=lambda t: (-mean([pos[i] for i in t])[1], mean([pos[i] for i in t])[0]))
    return list(lead) + tris


# ---- the face mesh: a triangulation bounded by the far ring ---------------------------------------
# The beauty pass redraws the whole frame through the face mesh, so the mesh must cover everything
# inside its far ring, with no gap (the frame would go blank there) and no overlap (a pixel would be
# drawn twice from two places). The mesh has no texture coordinates of its own: it is only ever drawn
# at a tracked face's points, so it is built on the neutral face's dense points as the store gives
# them for a front face, as a constrained triangulation in exact arithmetic:
#   1. Delaunay triangulation of the chosen points inside a large enclosing triangle;
#   2. every edge of the far ring (480, 481, ... 495, back to 480) and of the anchor triangles is
#      forced in by edge flips (each flip swaps the diagonal of a convex quadrilateral that the
#      wanted edge crosses, until no edge crosses it);
#   3. triangles outside the ring (on the enclosing triangle's corners, or in the ring's concave
#      bays) are dropped;
#   4. the free edges are flipped back towards Delaunay (no point inside the circle of a triangle
#      that shares an edge with it), so the triangles stay as round as the constraints let them;
#   5. the mesh is checked at the head poses the store can report (POSES), where the construction
#      moves the rings against each other: free edges of any triangle that turns over there are
#      flipped, each time the flip that leaves fewest turned over, until none does.
# A triangulation of n points whose boundary is a ring of b points has 2n - b - 2 triangles; the
# points are chosen to make that the model's 460 (n = 239 for the 16 far points).


def exact(p):
    return (Fraction(p[0]), Fraction(p[1]))


def crosses(a, b, c, d):
    """Segments ab and cd cross at a point inside both."""
    return (orient(a, b, c) * orient(a, b, d) < 0) and (orient(c, d, a) * orient(c, d, b) < 0)


def ccw(t, pos):
    a, b, c = t
    return (a, b, c) if orient(pos[a], pos[b], pos[c]) > 0 else (a, c, b)


def opposite(tris):
    """For each directed edge (u, v) of a counter-clockwise triangle, the triangle's third point."""
    return {(t[k], t[(k + 1) % 3]): t[(k + 2) % 3] for t in tris for k in range(3)}


def flip(tris, u, v, pos):
    """Swaps edge uv for the other diagonal of its two triangles when they form a convex
    quadrilateral; returns the new edge, or None when uv cannot be flipped."""
    third = opposite(tris)
    w, x = third.get((u, v)), third.get((v, u))
    if w is None or x is None or not crosses(pos[w], pos[x], pos[u], pos[v]):
        return None
    tris[:] = [t for t in tris if set(t) not in ({u, v, w}, {u, v, x})]
    tris += [ccw((w, x, u), pos), ccw((x, w, v), pos)]
    return (w, x)


def edges_of(tris):
    return {frozenset((t[k], t[(k + 1) % 3])) for t in tris for k in range(3)}


def force_edge(tris, a, b, pos):
    if any(i not in (a, b) and orient(pos[a], pos[b], pos[i]) == 0 and
           min(pos[a], pos[b]) < pos[i] < max(pos[a], pos[b]) for i in {i for t in tris for i in t}):
        sys.exit(f"point on the wanted edge {a}-{b}")
    queue = [tuple(e) for e in edges_of(tris) if a not in e and b not in e and
             crosses(pos[a], pos[b], *(pos[i] for i in e))]
    while queue:
        u, v = queue.pop(0)
        new = flip(tris, u, v, pos)
        if new is None:
            queue.append((u, v))
        elif a not in new and b not in new and crosses(pos[a], pos[b], pos[new[0]], pos[new[1]]):
            queue.append(new)


def inside(ring, p, pos):
    """Even-odd rule on the closed ring."""
    result = False
    for k in range(len(ring)):
        (ax, ay), (bx, by) = pos[ring[k]], pos[ring[(k + 1) % len(ring)]]
        if (ay > p[1]) != (by > p[1]) and p[0] < ax + (p[1] - ay) * (bx - ax) / (by - ay):
            result = not result
    return result


def make_delaunay(tris, fixed, pos):
    while True:
        third = opposite(tris)
        for (u, v), w in third.items():
            x = third.get((v, u))
            if x is not None and frozenset((u, v)) not in fixed and in_circle(pos[u], pos[v], pos[w], pos[x], 0):
                if flip(tris, u, v, pos):
                    break
        else:
            return


# Head poses the mesh must stay untangled at (the store clamps yaw to +-30 and pitch to +-20 degrees):
# the construction moves the rings with the pose, and a thin triangle between two of them can turn
# over, which would draw that part of the frame twice.
POSES = [(yaw, pitch) for yaw in (-30, -20, -10, -4, 0, 4, 10, 20, 30) for pitch in (-20, -10, 0, 10, 20)]


def turned_over(tris, pos, posed):
    """The triangles that turn the other way (or flat) at some pose."""
    return [t for t in tris if any(orient(*(q[i] for i in t)) * orient(*(pos[i] for i in t)) <= 0 for q in posed)]


def untangle(name, tris, fixed, pos):
    """Flips free edges of turned-over triangles, each time the flip that leaves fewest of them,
    until none is left at any pose."""
    posed = [dense([LAYOUT[i] for i in range(190)] + [None] * (DENSE - 190), yaw, pitch) for yaw, pitch in POSES]
    bad = turned_over(tris, pos, posed)
    while bad:
        best = None
        for t in bad:
            for k in range(3):
                u, v = t[k], t[(k + 1) % 3]
                trial = list(tris)
                if frozenset((u, v)) in fixed or flip(trial, u, v, pos) is None:
                    continue
                left = turned_over(trial, pos, posed)
                if best is None or len(left) < len(best[1]):
                    best = (trial, left)
        if best is None or len(best[1]) >= len(bad):
            sys.exit(f"{name}: {len(bad)} triangles turn over at some pose: {bad}")
        tris[:], bad = best


def ringed(name, ids, ring, count, lead):
    ring_edges = [frozenset((ring[k], ring[(k + 1) % len(ring)])) for k in range(len(ring))]
    fixed = set(ring_edges) | {frozenset((t[k], t[(k + 1) % 3])) for t in lead for k in range(3)}
    points = sorted(set(ids) | set(ring))
    tris, pos = bowyer_watson(points, {i: exact(NEUTRAL_DENSE[i]) for i in points}, 0)
    tris = [ccw(t, pos) for t in tris]
    for a, b in sorted(tuple(sorted(e)) for e in fixed):
        force_edge(tris, a, b, pos)
    tris = [t for t in tris if min(t) >= 0 and inside(ring, mean([pos[i] for i in t]), pos)]
    make_delaunay(tris, fixed, pos)
    untangle(name, tris, fixed, pos)
    keys = {frozenset(t) for t in tris}
    if not all(frozenset(t) in keys for t in lead) or len(tris) != count:
        sys.exit(f"{name}: {len(tris)} triangles for {count}, anchors found: "
                 f"{[frozenset(t) in keys for t in lead]}")
    # Wound as the anchors are, so that every triangle faces the same way.
    winding = orient(*(pos[i] for i in lead[0]))
    rest = [t if orient(*(pos[i] for i in t)) * winding > 0 else (t[0], t[2], t[1]) for t in tris
            if frozenset(t) not in {frozenset(u) for u in lead}]
    return led_by(lead, rest, P)


FACE = list(range(158))
EYE1 = EYE1_RING + [21, 96, 97]
EYE2 = EYE2_RING + [38, 106, 107]
BROWS = list(range(22, 30)) + [84, 85] + list(range(39, 47)) + [86, 87, 150, 157]
NOSE = list(range(47, 58)) + list(range(108, 116))
MOUTH = list(range(58, 72)) + list(range(116, 132))
CHEEKS = list(range(132, 150)) + list(range(151, 157))
COPIES = list(range(455, 480))
FIRST_RING = list(range(158, 183))
ROW = list(range(183, 192))
EYE_RINGS = list(range(247, 279))
FOREHEAD = list(range(216, 225)) + list(range(235, 247)) + list(range(360, 375)) + list(range(326, 335))
INTERPOLATED = list(range(225, 235))
NO_CONTOUR = [i for i in FACE if i not in CONTOUR]
THIRD_RING = list(range(335, 360))
FAR_RING = list(range(480, 496))
# The face mesh: the face's own landmarks and the rings about the eyes, which the shaping moves, but
# for the two ring points beside each outer eye corner (255, 256 and their mirrors 271, 272): 256
# falls inside the model's anchor triangle (72, 95, 1) and 255 turns over against its edge when the
# head turns. In their stead the ends of the row over the brows (183, 191) hold the temples. Then the
# forehead's top arc; a still ring that keeps a shaping local to the face (the third ring round the
# contour and, over the forehead, the arc the far ring is extrapolated through); the far ring, which
# takes the triangles out past the frame.
FACE_MESH = (FACE + [i for i in EYE_RINGS if i not in (255, 256, 271, 272)] + [183, 191] + list(range(360, 365)) +
             THIRD_RING + list(range(370, 375)))

MESHES = [
    # name, points, triangle count, anchor triangles
    ("kMeshType0", NO_CONTOUR + COPIES + FIRST_RING + ROW + EYE_RINGS + INTERPOLATED + [235, 236, 237, 238, 239,
     240, 241, 242, 243, 244, 245, 246], 412, [(95, 456, 13), (456, 95, 457)]),
    ("kMeshType1", EYE1 + EYE2 + BROWS + EYE_RINGS + ROW + list(range(216, 225)) + list(range(235, 247)) +
     [47, 56, 108, 109, 453, 454, 0, 72, 1, 11, 83, 12] + list(range(132, 150)) + [48, 55, 111, 112], 252,
     [(97, 90, 16), (90, 97, 21)]),
    ("kMeshType2", [i for i in COPIES if CONTOUR[i - 455] not in (0, 72, 12, 83)] + MOUTH + NOSE[3:11] +
     [115, 113, 114, 51, 52] + CHEEKS + INTERPOLATED, 128, [(458, 50, 459), (467, 64, 129)]),
    ("kMeshType3", COPIES + NOSE + MOUTH + CHEEKS + INTERPOLATED + EYE_RINGS[8:16] + EYE_RINGS[24:32], 176,
     [(50, 458, 457), (54, 110, 55)]),
    ("kEyebrowMesh", [97, 90, 16, 21, 96, 89, 107, 99, 31, 38, 106, 100] + BROWS, 40, [(97, 90, 16), (90, 97, 21)]),
    ("kFaceCoverMesh", NO_CONTOUR + COPIES + FIRST_RING + ROW + EYE_RINGS + INTERPOLATED + FOREHEAD + [453, 454],
     488, [(456, 158, 455), (158, 456, 159)]),
    ("kIndexList8", FACE + ROW + EYE_RINGS + INTERPOLATED, 376, [(95, 72, 13), (72, 95, 1)]),
    ("kIndexList10", EYE1 + EYE2 + [453, 454] + EYE_RINGS + BROWS, 104, [(97, 90, 16), (90, 97, 21)]),
]


def eyeball_mesh():
    tris = []
    for centre, ring, outer in ((375, 376, 415), (395, 396, 434)):
        for i in range(19):
            tris.append((centre, ring + i, ring + (i + 1) % 19))
        for i in range(19):
            j = (i + 1) % 19
            tris.append((ring + i, outer + i, outer + j))
            tris.append((ring + i, outer + j, ring + j))
    return tris


SUBSET = [0, 72, 1, 73, 2, 74, 3, 75, 4, 76, 5, 77, 6, 78, 7, 79, 8, 80, 9, 81, 10, 82, 11, 83, 12, 87, 42, 41,
          40, 86, 150, 85, 25, 24, 23, 84, 13, 34, 47, 48, 49, 50, 115, 53, 54, 55, 56, 108, 109, 110, 57]
STANDARD = [STANDARD_FIRST_ROWS.get(i, LAYOUT[i]) for i in range(151)]
subset_pos = [STANDARD[i] for i in SUBSET]
subset_pos[30] = mean([STANDARD[26], STANDARD[39]])


def rows(values, per_line, fmt):
    items = [fmt(v) for v in values]
    return "\n".join("    " + " ".join(items[i:i + per_line]) for i in range(0, len(items), per_line))


def main():
    out = []
    out.append("// Data of the face model: the neutral face, the dense texture layout and the triangle tables.")
    out.append("// Generated by tools/face_model_tables.py, which derives every row from one neutral face and")
    out.append("// documents how; edit the generator, not this file.")
    out.append('#include "engine/base/data/face_model_tables.h"')
    out.append("")
    out.append("namespace ae::face_model {")
    out.append("")
    out.append("const float kStandardFace[kStandardFaceRows][2] = {")
    out.append(rows(STANDARD, 4, lambda p: "{%.4ff, %.4ff}," % p))
    out.append("};")
    out.append("")
    out.append("const float kDenseTexcoords[kDensePoints][2] = {")
    out.append(rows(P, 4, lambda p: "{%.4ff, %.4ff}," % p))
    out.append("};")
    tables = [(name, fit(name, ids, count, lead, P)) for name, ids, count, lead in MESHES]
    tables.insert(5, ("kFaceMesh", ringed("kFaceMesh", FACE_MESH, FAR_RING, 460, [(95, 72, 13), (72, 95, 1)])))
    tables.append(("kMeshType4", eyeball_mesh()))
    tables.append(("kStandardFaceTriangles",
                   fit("kStandardFaceTriangles", list(range(51)), 71, [(36, 38, 39), (38, 36, 32)], subset_pos)))
    for name, tris in tables:
        out.append("")
        out.append("const uint16_t %s[%d][3] = {" % (name, len(tris)))
        out.append(rows(tris, 6, lambda t: "{%d, %d, %d}," % t))
        out.append("};")
    out.append("")
    out.append("}  // namespace ae::face_model")
    with open("main/src/engine/base/data/face_model_tables.cpp", "w") as f:
        f.write("\n".join(out) + "\n")
    for name, tris in tables:
        print(name, len(tris))


main()

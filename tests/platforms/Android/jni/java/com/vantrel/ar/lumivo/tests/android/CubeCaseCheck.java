package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.CubeWorld;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/**
 * Checks frames that the demo wrote of the cube case: reads each frame and measures it at points of
 * the world projected with the case's camera (the view looking from the eye at the origin, up +y,
 * and the perspective of its field of view over the frame's aspect).
 *
 * <pre>
 * CubeCaseCheck without_shadow.png with_shadow.png [with_shadow.png ...]
 * </pre>
 *
 * In every frame the cube's top face is at least 40 levels brighter than its face turned from the
 * light. Where the cube casts its shadow, a ground point whose ray to the light meets the cube is at
 * least 30% darker than the ground point as far off on the lit side; in the frame of the cube that
 * casts nothing, the two are within 6 levels of each other.
 */
public final class CubeCaseCheck {
    private static final float HALF = CubeWorld.CUBE_EDGE / 2f;
    private static final float[] TOP_FACE = {0f, CubeWorld.CUBE_EDGE, 0f};
    // The face towards the camera (+z), which the light, coming from -z, does not reach.
    private static final float[] UNLIT_FACE = {0f, HALF, HALF};
    // In front of the cube towards the camera, to either side: the light falls towards +x.
    private static final float[] SHADOWED_GROUND = {1.6f * HALF, 0f, 1.3f * HALF};
    private static final float[] LIT_GROUND = {-1.6f * HALF, 0f, 1.3f * HALF};
    // Pixels either side of a point that its level is averaged over.
    private static final int WINDOW = 3;

    private static int failures;

    private CubeCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length < 2) {
            System.err.println("usage: CubeCaseCheck without_shadow.png with_shadow.png [with_shadow.png ...]");
            System.exit(2);
        }
        check(reachesLight(LIT_GROUND) && !reachesLight(SHADOWED_GROUND),
                "the shadowed ground point's ray to the light meets the cube, the lit one's does not");
        for (int i = 0; i < args.length; i++) {
            BufferedImage frame = ImageIO.read(new File(args[i]));
            if (frame == null) {
                check(false, "read " + args[i]);
                continue;
            }
            double top = level(frame, TOP_FACE);
            double unlit = level(frame, UNLIT_FACE);
            check(top - unlit >= 40, args[i] + ": top face " + fmt(top) + " at least 40 above the unlit face "
                    + fmt(unlit));
            double shadowed = level(frame, SHADOWED_GROUND);
            double lit = level(frame, LIT_GROUND);
            if (i == 0) {
                check(Math.abs(shadowed - lit) <= 6, args[i] + ": without a cast shadow the ground the shadow would cover "
                        + fmt(shadowed) + " is within 6 of the lit ground " + fmt(lit));
            } else {
                check(shadowed <= 0.7 * lit, args[i] + ": the shadowed ground " + fmt(shadowed)
                        + " is at least 30% darker than the lit ground " + fmt(lit));
            }
        }
        if (failures > 0) {
            System.err.println("CubeCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("CubeCaseCheck: all checks passed");
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    private static String fmt(double value) {
        return String.format("%.1f", value);
    }

    /** Mean of R, G and B over a small square around where the point lands, rows top first. */
    private static double level(BufferedImage frame, float[] point) {
        double[] pixel = project(point, frame.getWidth(), frame.getHeight());
        int cx = (int) Math.round(pixel[0]);
        int cy = (int) Math.round(pixel[1]);
        double sum = 0;
        int count = 0;
        for (int y = cy - WINDOW; y <= cy + WINDOW; y++) {
            for (int x = cx - WINDOW; x <= cx + WINDOW; x++) {
                if (x < 0 || y < 0 || x >= frame.getWidth() || y >= frame.getHeight()) {
                    continue;
                }
                int rgb = frame.getRGB(x, y);
                sum += (((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff)) / 3.0;
                count++;
            }
        }
        return count > 0 ? sum / count : -1000;
    }

    /** Pixel column and row (top first) of a world point seen by the case's camera. */
    static double[] project(float[] p, int width, int height) {
        return CaseCamera.project(CubeWorld.CAMERA, p, width, height);
    }

    /** Whether the ray from a ground point towards the light misses the cube. */
    static boolean reachesLight(float[] point) {
        float[] d = CubeWorld.LIGHT_DIRECTION;
        double near = 0;
        double far = Double.MAX_VALUE;
        double[] low = {-HALF, 0, -HALF};
        double[] high = {HALF, CubeWorld.CUBE_EDGE, HALF};
        for (int axis = 0; axis < 3; axis++) {
            double towards = -d[axis];
            if (Math.abs(towards) < 1e-9) {
                if (point[axis] < low[axis] || point[axis] > high[axis]) {
                    return true;
                }
                continue;
            }
            double a = (low[axis] - point[axis]) / towards;
            double b = (high[axis] - point[axis]) / towards;
            near = Math.max(near, Math.min(a, b));
            far = Math.min(far, Math.max(a, b));
        }
        return near > far;
    }
}

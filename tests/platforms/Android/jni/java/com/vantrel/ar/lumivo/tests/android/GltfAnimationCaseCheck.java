package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/**
 * Checks the frames that the demo wrote of the gltf_animation case, whose clips the demo started
 * once through the engine's glTF and blend-shape executors, looping without end, and which the
 * engine's frames then stepped. The time each frame shows is replayed from the frame steps the
 * executors' queues got (frame_steps.txt): each step adds its milliseconds / 1000 seconds; a time
 * past the clip's end starts the clip over at 0, and sampling at 0 leaves the pose as it was (the
 * models rest at their clips' start, which the engine does not sample again). The places, sizes
 * and keys below are those of examples/cases/gltf_animation/scene.json and of the models
 * tools/gltf_animation_case_res.py writes; both models are drawn unlit in flat colours.
 *
 * <pre>
 * GltfAnimationCaseCheck frames-folder
 * </pre>
 *
 * In every frame from the second on (the first is read back before the scene's first draw) the
 * red box's silhouette (the box of its red pixels) has its centre and width within 2 pixels of
 * those of the box projected with the case's camera at its keyed place and turn, and the green
 * shape's width is within 2 pixels of the projected width its keyed morph weight gives it.
 */
public final class GltfAnimationCaseCheck {
    // Eye x, y, z and field of view of the scene file's camera node.
    private static final float[] CAMERA = {0f, 0f, 600f, 60f};
    // Both clips last one second.
    private static final float CLIP_END = 1f;
    // The box: its node's place, its half edge, and its clip from x = -100 to 100 turning a quarter
    // turn about y over one second.
    private static final float[] BOX_NODE = {0f, 150f, 0f};
    private static final float BOX_HALF = 50f;
    private static final float SLIDE_FROM = -100f;
    private static final float SLIDE_TO = 100f;
    // The shape: its node's place, its half edge, and how far its morph target moves each side out.
    private static final float[] SHAPE_NODE = {0f, -150f, 0f};
    private static final float SHAPE_HALF = 30f;
    private static final float SHAPE_GROWTH = 30f;
    private static final double TOLERANCE_PX = 2.0;

    private static int failures;

    private GltfAnimationCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: GltfAnimationCaseCheck frames-folder");
            System.exit(2);
        }
        int[][] steps = CaseFrameSteps.read(new File(args[0]));
        check(steps.length > 1, steps.length + " frames stepped");
        float time = 0f;
        float shown = 0f;
        int wraps = 0;
        for (int frame = 0; frame < steps.length; frame++) {
            for (int ms : steps[frame]) {
                // The executor's own single-precision steps, so that a time at the clip's end falls
                // on the same side of it.
                time = time + 1f * (float) ms / 1000f;
                if (time <= CLIP_END) {
                    shown = time;
                } else {
                    time = 0f;
                    wraps++;
                }
            }
            if (frame == 0) {
                continue;
            }
            File file = new File(args[0], String.format("frame_%04d.png", frame));
            BufferedImage image = ImageIO.read(file);
            if (image == null) {
                System.err.println("GltfAnimationCaseCheck: cannot read " + file);
                System.exit(1);
            }
            checkBox(image, frame, shown);
            checkShape(image, frame, shown);
        }
        System.out.println("the clips started over " + wraps + " time(s)");
        if (failures > 0) {
            System.err.println("GltfAnimationCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("GltfAnimationCaseCheck: all checks passed");
    }

    private static void checkBox(BufferedImage image, int frame, double t) {
        float x = (float) (SLIDE_FROM + (SLIDE_TO - SLIDE_FROM) * t);
        double turn = Math.PI / 2 * t;
        double[] expected = CaseSilhouette.projectedBox(CAMERA, image, new float[] {BOX_NODE[0] + x, BOX_NODE[1], BOX_NODE[2]}, BOX_HALF,
                BOX_HALF, turn);
        double[] found = CaseSilhouette.of(image, new int[] {255, 0, 0});
        compare(found, expected, "frame " + frame + ": the box, keyed to x = " + x + " turned "
                + Math.round(Math.toDegrees(turn)) + " degrees (clip time " + t + " s)");
    }

    private static void checkShape(BufferedImage image, int frame, double t) {
        float half = (float) (SHAPE_HALF + SHAPE_GROWTH * t);
        double[] expected = CaseSilhouette.projectedBox(CAMERA, image, SHAPE_NODE, half, SHAPE_HALF, 0);
        double[] found = CaseSilhouette.of(image, new int[] {0, 255, 0});
        check(found != null, "frame " + frame + ": the shape is in the frame");
        if (found != null) {
            double width = found[2] - found[0];
            double want = expected[2] - expected[0];
            check(Math.abs(width - want) <= TOLERANCE_PX, String.format(
                    "frame %d: the shape at weight %.2f is %.1f px wide, projected %.1f", frame, t, width, want));
        }
    }

    private static void compare(double[] found, double[] expected, String what) {
        check(found != null, what + " is in the frame");
        if (found == null) {
            return;
        }
        double[] centreFound = {(found[0] + found[2]) / 2, (found[1] + found[3]) / 2};
        double[] centreWanted = {(expected[0] + expected[2]) / 2, (expected[1] + expected[3]) / 2};
        double distance = Math.hypot(centreFound[0] - centreWanted[0], centreFound[1] - centreWanted[1]);
        check(distance <= TOLERANCE_PX, String.format("%s: silhouette centre (%.1f, %.1f), projected (%.1f, %.1f)",
                what, centreFound[0], centreFound[1], centreWanted[0], centreWanted[1]));
        double width = found[2] - found[0];
        double want = expected[2] - expected[0];
        check(Math.abs(width - want) <= TOLERANCE_PX,
                String.format("%s: silhouette %.1f px wide, projected %.1f", what, width, want));
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}

package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/**
 * Checks two frames that the demo wrote of the model case, whose model the demo posed at the frame's
 * own number, looping over the model's three frames: one at frame 0 and one at frame 2 of the
 * model's animation. The places and colours below are those of
 * examples/cases/model/scene.json and of the model tools/model_case_res.py writes; its materials are
 * unlit, so their diffuse colours reach the frame as they are.
 *
 * <pre>
 * ModelCaseCheck model_frame_0.png model_frame_2.png
 * </pre>
 *
 * In each frame the card is red at its keyed place and not at the other frame's; the bar's left half
 * is green in both; its right half lies along x in frame 0 and points down in frame 2.
 */
public final class ModelCaseCheck {
    // Eye x, y, z and field of view of the scene file's camera node.
    private static final float[] CAMERA = {0f, 0f, 1000f, 60f};
    // The card's centre at model frames 0 and 2.
    private static final float[][] CARD = {{-180f, 250f, 0f}, {180f, 250f, 0f}};
    private static final float[] BAR_LEFT = {-100f, 0f, 0f};
    private static final float[] BAR_RIGHT_ALONG = {100f, 0f, 0f};
    private static final float[] BAR_RIGHT_DOWN = {0f, -100f, 0f};
    private static final int[] RED = {230, 26, 26};
    private static final int[] GREEN = {26, 204, 51};
    private static final int TOLERANCE = 12;
    private static final int WINDOW = 2;

    private static int failures;

    private ModelCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 2) {
            System.err.println("usage: ModelCaseCheck model_frame_0.png model_frame_2.png");
            System.exit(2);
        }
        for (int i = 0; i < 2; i++) {
            BufferedImage frame = ImageIO.read(new File(args[i]));
            if (frame == null) {
                check(false, "read " + args[i]);
                continue;
            }
            boolean bent = i == 1;
            expect(frame, CARD[i], RED, true, args[i] + ": the card at its keyed place");
            expect(frame, CARD[1 - i], RED, false, args[i] + ": no card at the other frame's place");
            expect(frame, BAR_LEFT, GREEN, true, args[i] + ": the bar's left half");
            expect(frame, BAR_RIGHT_ALONG, GREEN, !bent, args[i] + ": the bar's right half along x");
            expect(frame, BAR_RIGHT_DOWN, GREEN, bent, args[i] + ": the bar's right half turned down");
        }
        if (failures > 0) {
            System.err.println("ModelCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ModelCaseCheck: all checks passed");
    }

    private static void expect(BufferedImage frame, float[] point, int[] colour, boolean shown, String what) {
        double[] pixel = CaseCamera.project(CAMERA, point, frame.getWidth(), frame.getHeight());
        int[] found = FramePixels.colour(frame, pixel, WINDOW);
        check(FramePixels.near(found, colour, TOLERANCE) == shown, what + (shown ? " shows " : " does not show ")
                + FramePixels.text(colour) + " at " + FramePixels.where(pixel) + ", " + FramePixels.text(found));
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}

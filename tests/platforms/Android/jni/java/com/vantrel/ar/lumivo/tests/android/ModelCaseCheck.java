package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/**
 * Checks the frames that the demo wrote of the model case, whose model animation the demo started
 * once through the engine's model executor, looping without end at 30 model frames a second, and
 * which the engine's frames then stepped. The model frame each frame shows is replayed from the
 * frame steps the executor's queue got (frame_steps.txt), as the executor counts: each step adds
 * speed x ms / rate frames; the executor plays the frames up to the last but one (frame 1 of the
 * model's three), holding that one while the frame's whole part is on it, and past it starts over
 * at the whole part of the overshoot modulo the frames played. The places and colours below are
 * those of examples/cases/model/scene.json and of the model tools/model_case_res.py writes (three
 * frames at one frame a second); its materials are unlit, so their diffuse colours reach the frame
 * as they are.
 *
 * <pre>
 * ModelCaseCheck frames-folder
 * </pre>
 *
 * In every frame from the third on (the first frames come back before the engine's shaders have
 * loaded) the card is red at the place its keys give the replayed frame and not 120 units aside;
 * the bar's left half is green, and its right half is green along the tip bone's keyed turn and not
 * 45 degrees away from it.
 */
public final class ModelCaseCheck {
    // Eye x, y, z and field of view of the scene file's camera node.
    private static final float[] CAMERA = {0f, 0f, 1000f, 60f};
    // The model's frame rate, the speed the demo plays it at, and the frames the executor plays.
    private static final float RATE = 1f;
    private static final float SPEED = 30f * RATE / 1000f;
    private static final int END_FRAME = 1;
    private static final int FIRST_CHECKED = 2;
    // The card's centre at model frames 0 and 1, and how far aside it must not show.
    private static final float[][] CARD = {{-180f, 250f, 0f}, {0f, 250f, 0f}};
    private static final float CARD_ASIDE = 120f;
    // The bar's left half, and the tip bone's turn (radians, towards -y) at model frame 1; the
    // right half is read 100 units from the bone's origin along its turn.
    private static final float[] BAR_LEFT = {-100f, 0f, 0f};
    private static final double TIP_TURN = Math.PI / 4;
    private static final double TIP_READ = 100.0;
    private static final int[] RED = {230, 26, 26};
    private static final int[] GREEN = {26, 204, 51};
    private static final int TOLERANCE = 12;
    private static final int WINDOW = 2;

    private static int failures;

    private ModelCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: ModelCaseCheck frames-folder");
            System.exit(2);
        }
        int[][] steps = CaseFrameSteps.read(new File(args[0]));
        check(steps.length > FIRST_CHECKED, steps.length + " frames stepped");
        float frame = 0f;
        float shown = 0f;
        for (int at = 0; at < steps.length; at++) {
            for (int ms : steps[at]) {
                // The executor's own single-precision steps, so that a whole frame falls the same way.
                frame += SPEED * (float) ms / RATE;
                int whole = (int) frame;
                if (whole <= END_FRAME) {
                    shown = whole == END_FRAME ? whole : frame;
                } else {
                    frame = (float) (((int) frame) % (END_FRAME + 1));
                    shown = frame;
                }
            }
            if (at < FIRST_CHECKED) {
                continue;
            }
            File file = new File(args[0], String.format("frame_%04d.png", at));
            BufferedImage image = ImageIO.read(file);
            if (image == null) {
                check(false, "read " + file);
                continue;
            }
            expectPose(image, file.getName() + " (model frame " + shown + ")", shown);
        }
        if (failures > 0) {
            System.err.println("ModelCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ModelCaseCheck: all checks passed");
    }

    private static void expectPose(BufferedImage image, String what, float shown) {
        float x = CARD[0][0] + (CARD[1][0] - CARD[0][0]) * shown;
        float aside = x < 0f ? x + CARD_ASIDE : x - CARD_ASIDE;
        expect(image, new float[] {x, CARD[0][1], 0f}, RED, true, what + ": the card at its keyed place");
        expect(image, new float[] {aside, CARD[0][1], 0f}, RED, false, what + ": no card aside");
        expect(image, BAR_LEFT, GREEN, true, what + ": the bar's left half");
        double turn = TIP_TURN * shown;
        double away = turn < TIP_TURN / 2 ? turn + TIP_TURN : turn - TIP_TURN;
        expect(image, tip(turn), GREEN, true, what + ": the bar's right half along its bone");
        expect(image, tip(away), GREEN, false, what + ": nothing of the bar 45 degrees off its bone");
    }

    private static float[] tip(double turn) {
        return new float[] {(float) (TIP_READ * Math.cos(turn)), (float) (-TIP_READ * Math.sin(turn)), 0f};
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

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.ButtonTouches;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Checks what the demo wrote of the buttons case, where the platform's raw touches (the demo's
 * ButtonTouches) came one step after each frame from the second on. The places are those of
 * examples/cases/buttons/scene.json, the colours those of the flat images
 * tools/buttons_case_res.py writes; the materials are unlit, so texels reach the frames as they are.
 *
 * <pre>
 * ButtonsCaseCheck frames_folder
 * </pre>
 *
 * The button is drawn over the rectangle it takes touches in (its margins and ratios of the frame):
 * in every frame its look reaches just inside each corner and stops at each edge. It reads grey
 * before any touch, green while the touch that began on it is down (also once it has moved off),
 * grey after its end, blue while a touch that began beside it is over it, grey once it slid off.
 * The platform was told "active", "normal", "hover", "normal" by the case's script, in that order
 * and nothing more. The knob is drawn where the finger holds it: its left and right edges sit about
 * the base's centre at rest, the finger's 40 pixels further right while the drag holds it,
 * and back after the release, which the platform was told of once.
 */
public final class ButtonsCaseCheck {
    // Left, top, width and height of the button's "hudElement", in parts of the frame.
    private static final double[] BUTTON = {0.25, 0.1, 0.5, 0.25};
    // The knob's width: its "hudElement" ratio of the base's width, which is half the frame's.
    private static final double KNOB_WIDTH = 0.25 * 0.5;
    private static final int[] NORMAL = {128, 128, 128};
    private static final int[] ACTIVE = {40, 200, 60};
    private static final int[] HOVER = {40, 80, 220};
    private static final int[] BASE = {150, 30, 40};
    private static final int[] KNOB = {250, 220, 40};
    // Levels a pixel may differ from its texel's colour.
    private static final int TOLERANCE = 12;
    // Half the side of the square read around each point.
    private static final int PATCH = 3;
    // Pixels a probe's centre keeps from an edge, inside or outside, so that its square stays clear of it.
    private static final int INSET = PATCH + 2;

    private static final String STATE = "1901 {button=";
    private static final String DRAG = "1801 {id=stick, type=joystick_drag}";

    private static int failures;

    private ButtonsCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: ButtonsCaseCheck frames_folder");
            System.exit(2);
        }
        Path folder = Path.of(args[0]);
        BufferedImage[] frames = new BufferedImage[ButtonTouches.FRAMES];
        for (int i = 1; i < frames.length; i++) {
            frames[i] = read(folder.resolve(String.format("frame_%04d.png", i)));
        }
        int width = frames[1].getWidth();
        int height = frames[1].getHeight();
        int[][] looks = {null, NORMAL, ACTIVE, ACTIVE, NORMAL, HOVER, NORMAL};
        String[] names = {null, "grey", "green", "green", "grey", "blue", "grey"};
        for (int i = 1; i < looks.length; i++) {
            checkButton(frames[i], "frame " + i + ": the button is " + names[i], looks[i]);
        }
        int sx = Math.round(ButtonTouches.STICK_X * width);
        int sy = Math.round(ButtonTouches.STICK_Y * height);
        checkKnob(frames[6], "frame 6: the knob rests at the base's centre", sx, sy);
        checkKnob(frames[7], "frame 7: the knob followed the finger right", sx + ButtonTouches.KNOB_SHIFT, sy);
        checkKnob(frames[8], "frame 8: the knob is back at the centre", sx, sy);
        checkMessages(Files.readAllLines(folder.resolve("bridge_messages.txt")));
        if (failures > 0) {
            System.err.println("ButtonsCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ButtonsCaseCheck: all checks passed");
    }

    private static void checkMessages(List<String> lines) {
        List<String> states = lines.stream().filter(line -> line.startsWith(STATE)).toList();
        List<String> expected = List.of(STATE + "active}", STATE + "normal}", STATE + "hover}", STATE + "normal}");
        check(states.equals(expected), "the script told the platform " + expected + " (got " + states + ")");
        long drags = lines.stream().filter(DRAG::equals).count();
        check(drags == 1, "the knob's release was reported once (" + drags + " times)");
    }

    /** The look just inside each corner of the button's rectangle and nowhere just beyond its edges. */
    private static void checkButton(BufferedImage frame, String what, int[] look) {
        int width = frame.getWidth();
        int height = frame.getHeight();
        int left = (int) Math.round(BUTTON[0] * width);
        int top = (int) Math.round(BUTTON[1] * height);
        int right = (int) Math.round((BUTTON[0] + BUTTON[2]) * width);
        int bottom = (int) Math.round((BUTTON[1] + BUTTON[3]) * height);
        int midX = (left + right) / 2;
        int midY = (top + bottom) / 2;
        int[][] inside = {{left + INSET, top + INSET}, {right - INSET, top + INSET}, {left + INSET, bottom - INSET},
            {right - INSET, bottom - INSET}, {midX, midY}};
        int[][] outside = {{left - INSET, midY}, {right + INSET, midY}, {midX, top - INSET}, {midX, bottom + INSET}};
        for (int[] p : inside) {
            check(near(frame, p[0], p[1], look), what + " inside its rectangle at (" + p[0] + ", " + p[1] + "), reads "
                    + describe(frame, p[0], p[1]));
        }
        for (int[] p : outside) {
            check(!near(frame, p[0], p[1], look), what + " and nothing of it just outside at (" + p[0] + ", " + p[1]
                    + "), reads " + describe(frame, p[0], p[1]));
        }
    }

    /** The knob's colour just inside its left and right edges about the centre x, the base's just outside. */
    private static void checkKnob(BufferedImage frame, String what, float centreX, int y) {
        float half = (float) (KNOB_WIDTH * frame.getWidth() / 2);
        int[] knob = {Math.round(centreX - half + INSET), Math.round(centreX + half - INSET)};
        int[] base = {Math.round(centreX - half - INSET), Math.round(centreX + half + INSET)};
        for (int i = 0; i < 2; i++) {
            check(near(frame, knob[i], y, KNOB) && near(frame, base[i], y, BASE), what + ": knob at " + knob[i]
                    + " (reads " + describe(frame, knob[i], y) + "), base at " + base[i] + " (reads "
                    + describe(frame, base[i], y) + ")");
        }
    }

    private static BufferedImage read(Path path) throws IOException {
        BufferedImage image = ImageIO.read(path.toFile());
        if (image == null) {
            System.err.println("ButtonsCaseCheck: cannot read " + path);
            System.exit(1);
        }
        return image;
    }

    /** Every pixel of the patch around (x, y) within the tolerance of the colour. */
    private static boolean near(BufferedImage frame, int x, int y, int[] colour) {
        for (int dy = -PATCH; dy <= PATCH; dy++) {
            for (int dx = -PATCH; dx <= PATCH; dx++) {
                int rgb = frame.getRGB(x + dx, y + dy);
                int[] p = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
                for (int c = 0; c < 3; c++) {
                    if (Math.abs(p[c] - colour[c]) > TOLERANCE) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    private static String describe(BufferedImage frame, int x, int y) {
        int rgb = frame.getRGB(x, y);
        return String.format("%d, %d, %d", (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}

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
 * The screen camera draws a HUD element at half the size of the region its margins and ratios
 * give, about the frame's centre, so the button is read at its drawn centre, (0.5, 0.3625) of the
 * frame, and the knob, which moves by the finger's offset in parts of the base, moves half the
 * finger's pixels on the frame.
 *
 * The button reads grey before any touch, green while the touch that began on it is down
 * (also once it has moved off), grey after its end, blue while a touch that began beside it is
 * over it, grey once it slid off. The platform was told "active", "normal", "hover", "normal" by
 * the case's script, in that order and nothing more. The knob sits at the base's centre, half of 40 pixels
 * right while the drag holds it and back at the centre after the release, which the platform was
 * told of once.
 */
public final class ButtonsCaseCheck {
    private static final float[] BUTTON_DRAWN = {0.5f, 0.3625f};
    private static final float DRAWN_SCALE = 0.5f;
    private static final int[] NORMAL = {128, 128, 128};
    private static final int[] ACTIVE = {40, 200, 60};
    private static final int[] HOVER = {40, 80, 220};
    private static final int[] BASE = {150, 30, 40};
    private static final int[] KNOB = {250, 220, 40};
    // Levels a pixel may differ from its texel's colour.
    private static final int TOLERANCE = 12;
    // Half the side of the square read around each point.
    private static final int PATCH = 3;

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
        int bx = Math.round(BUTTON_DRAWN[0] * width);
        int by = Math.round(BUTTON_DRAWN[1] * height);
        int[][] looks = {null, NORMAL, ACTIVE, ACTIVE, NORMAL, HOVER, NORMAL};
        String[] names = {null, "grey", "green", "green", "grey", "blue", "grey"};
        for (int i = 1; i < looks.length; i++) {
            check(near(frames[i], bx, by, looks[i]), "frame " + i + ": the button is " + names[i] + " (reads "
                    + describe(frames[i], bx, by) + ")");
        }
        int sx = Math.round(ButtonTouches.STICK_X * width);
        int sy = Math.round(ButtonTouches.STICK_Y * height);
        int shifted = sx + Math.round(ButtonTouches.KNOB_SHIFT * DRAWN_SCALE);
        check(near(frames[6], sx, sy, KNOB) && near(frames[6], shifted, sy, BASE), "frame 6: the knob rests at the base's centre");
        check(near(frames[7], shifted, sy, KNOB) && near(frames[7], sx - 10, sy, BASE),
                "frame 7: the knob followed the finger right (reads " + describe(frames[7], shifted, sy) + ")");
        check(near(frames[8], sx, sy, KNOB) && near(frames[8], shifted, sy, BASE), "frame 8: the knob is back at the centre");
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

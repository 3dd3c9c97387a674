package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.CaseProjection;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Path;
import javax.imageio.ImageIO;

/**
 * Checks what the demo wrote of the tap_to_move case, where the platform's taps (the case's
 * taps.txt, on a clock stepped 33 ms a frame) came before frame 2, beside the box, and before frame
 * 3, on the box's projected centre. The places are those of examples/cases/tap_to_move/scene.json, the colours
 * those of the flat images tools/tap_to_move_case_res.py writes; the materials are unlit, so
 * texels reach the frames as they are, and the box is a thin slab facing the camera, so its
 * silhouette is centred where its centre projects.
 *
 * <pre>
 * TapToMoveCaseCheck frames_folder
 * </pre>
 *
 * Before the first tap and after the tap beside it the box is blue at its place, with nothing red
 * anywhere; after the tap on it the box is red and its silhouette's centre lies within 2 pixels of
 * where the place 200 units to the right projects, with nothing blue left.
 */
public final class TapToMoveCaseCheck {
    /** Eye x, y, z and vertical field of view of the case's camera, looking at the origin. */
    private static final double[] CAMERA = {0, 0, 1000, 60};
    private static final double[] BOX_CENTRE = {-100, 0, 0};
    /** Where the tap moves the box: 200 units right. */
    private static final double[] MOVED_CENTRE = {100, 0, 0};
    /** Frames before the first tap, after the tap beside the box, and once the move has ended. */
    private static final int BEFORE = 1;
    private static final int BESIDE = 2;
    private static final int AFTER = 21;
    private static final int[] BLUE = {40, 90, 220};
    private static final int[] RED = {220, 20, 20};
    // Levels a pixel may differ from its texel's colour.
    private static final int TOLERANCE = 12;
    // Pixels the silhouette's centre may miss the projected place by.
    private static final double PLACE_TOLERANCE = 2;
    // The box's silhouette at 360x640 holds some 1,500 pixels; fewer means it is not all there.
    private static final int LEAST_PIXELS = 500;

    private static int failures;

    private TapToMoveCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: TapToMoveCaseCheck frames_folder");
            System.exit(2);
        }
        Path folder = Path.of(args[0]);
        BufferedImage before = read(folder.resolve(frameName(BEFORE)));
        BufferedImage beside = read(folder.resolve(frameName(BESIDE)));
        BufferedImage after = read(folder.resolve(frameName(AFTER)));
        int width = before.getWidth();
        int height = before.getHeight();
        double[] place = CaseProjection.project(CAMERA, BOX_CENTRE, width, height);
        double[] moved = CaseProjection.project(CAMERA, MOVED_CENTRE, width, height);

        checkAt("before any tap", before, BLUE, RED, place);
        checkAt("after the tap beside it", beside, BLUE, RED, place);
        checkAt("after the tap on it", after, RED, BLUE, moved);
        if (failures > 0) {
            System.err.println("TapToMoveCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("TapToMoveCaseCheck: all checks passed");
    }

    private static String frameName(int frame) {
        return String.format("frame_%04d.png", frame);
    }

    /** The box shows in `colour` centred on `place`, and nothing shows in `absent`. */
    private static void checkAt(String when, BufferedImage frame, int[] colour, int[] absent, double[] place) {
        ColourSilhouette box = ColourSilhouette.of(frame, colour, TOLERANCE);
        ColourSilhouette other = ColourSilhouette.of(frame, absent, TOLERANCE);
        check(box.count >= LEAST_PIXELS, when + ": the box shows (" + box.count + " pixels)");
        check(Math.hypot(box.x() - place[0], box.y() - place[1]) <= PLACE_TOLERANCE,
                String.format("%s: the box is centred at (%.1f, %.1f), expected (%.1f, %.1f)", when, box.x(), box.y(),
                        place[0], place[1]));
        check(other.count == 0, when + ": nothing shows in the other colour (" + other.count + " pixels)");
    }

    private static BufferedImage read(Path path) throws IOException {
        BufferedImage image = ImageIO.read(new File(path.toString()));
        if (image == null) {
            System.err.println("TapToMoveCaseCheck: cannot read " + path);
            System.exit(1);
        }
        return image;
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}

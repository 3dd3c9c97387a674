package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;

/**
 * Taps the demo plays on a case: those its folder lists in {@value #FILE} (lines "frame x y", x
 * and y fractions of the frame, '#' starting a comment) and those given with --tap frame,x,y. Each
 * is played before its frame as a finger arrives: touch down and up as the platform's touch
 * listener reports them, then the tap as its gesture recogniser does, closed by the clear it sends.
 */
final class DemoTaps {
    static final String FILE = "taps.txt";

    private static final int TOUCH_BEGIN = 0;
    private static final int TOUCH_END = 2;
    private static final int GESTURE_CLICK = 0;
    private static final int GESTURE_CLEAR = 9;
    private static final int NO_SWIPE = -1;
    /** The finger's id; the demo plays one finger at a time. */
    private static final int FINGER = 1;

    /** A tap before frame {@code frame} at (x, y), fractions of the frame's width and height. */
    record Tap(int frame, float x, float y) {}

    private final List<Tap> taps = new ArrayList<>();
    private long time;

    void add(Tap tap) {
        taps.add(tap);
    }

    boolean isEmpty() {
        return taps.isEmpty();
    }

    /**
     * A tap from its three fields ("frame", "x", "y"): a frame of 0 or more, fractions from 0 to 1.
     *
     * @throws IllegalArgumentException saying what is wrong
     */
    static Tap parse(String[] fields) {
        if (fields.length != 3) {
            throw new IllegalArgumentException("a tap is three values: frame, x and y");
        }
        int frame;
        float x;
        float y;
        try {
            frame = Integer.parseInt(fields[0].trim());
            x = Float.parseFloat(fields[1].trim());
            y = Float.parseFloat(fields[2].trim());
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("not a number: " + e.getMessage());
        }
        if (frame < 0) {
            throw new IllegalArgumentException("the frame must be 0 or more");
        }
        // NaN fails both comparisons and is refused with them.
        if (!(x >= 0f && x <= 1f && y >= 0f && y <= 1f)) {
            throw new IllegalArgumentException("x and y are fractions of the frame, from 0 to 1");
        }
        return new Tap(frame, x, y);
    }

    /** The value of --tap, "frame,x,y". */
    static Tap parseOption(String value) {
        return parse(value.split(",", -1));
    }

    /**
     * Adds the taps the case folder's {@value #FILE} lists, if it has one. A line that does not
     * parse is reported, once, and skipped; the others still play.
     */
    void readCase(File caseFolder) throws IOException {
        File file = new File(caseFolder, FILE);
        if (!file.isFile()) {
            return;
        }
        List<String> lines = Files.readAllLines(file.toPath());
        for (int i = 0; i < lines.size(); i++) {
            String line = lines.get(i);
            int comment = line.indexOf('#');
            String content = (comment < 0 ? line : line.substring(0, comment)).trim();
            if (content.isEmpty()) {
                continue;
            }
            try {
                add(parse(content.split("\\s+")));
            } catch (IllegalArgumentException e) {
                System.err.println(file.getPath() + ":" + (i + 1) + ": skipped \"" + line + "\": " + e.getMessage());
            }
        }
    }

    /** Plays the taps due before frame {@code frame} of a width x height frame. */
    void beforeFrame(int frame, int width, int height) {
        for (Tap tap : taps) {
            if (tap.frame() != frame) {
                continue;
            }
            float x = tap.x() * width;
            float y = tap.y() * height;
            System.out.printf("tap before frame %d at (%.1f, %.1f)%n", frame, x, y);
            time += 16;
            LMVDataInteraction.onTouchUpdateNative(FINGER, x, y, 0f, 0f, time, TOUCH_BEGIN, 1f);
            time += 16;
            LMVDataInteraction.onTouchUpdateNative(FINGER, x, y, 0f, 0f, time, TOUCH_END, 1f);
            gesture(GESTURE_CLICK, x, y);
            gesture(GESTURE_CLEAR, x, y);
        }
    }

    private void gesture(int kind, float x, float y) {
        LMVDataInteraction.onGestureUpdateNative(kind, time, 0, x, y, 0f, 0f, -1, 0f, 0f, 0f, 0f, NO_SWIPE, 0f, false);
    }
}

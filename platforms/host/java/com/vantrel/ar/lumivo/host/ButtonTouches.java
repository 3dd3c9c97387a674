package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;

/**
 * The platform's side of the buttons case: raw touches, as the platform's touch listener reports
 * them, one step after each frame from the second on, so that every step shows in the next frame.
 * Places are ratios of the frame, inside the regions the widgets take touches in and are drawn over
 * (from the margins and ratios of examples/cases/buttons/scene.json): the button covers (0.25, 0.1)
 * to (0.75, 0.35), the joystick's base is centred on the frame's centre and takes touches all over.
 *
 * <ol>
 * <li>after frame 1: a touch begins on the button;
 * <li>after frame 2: it moves off the button, below it;
 * <li>after frame 3: it ends there;
 * <li>after frame 4: a second touch begins beside the button and slides onto it;
 * <li>after frame 5: it slides off again and ends;
 * <li>after frame 6: a third touch begins on the joystick's centre and moves {@link #KNOB_SHIFT}
 * pixels right;
 * <li>after frame 7: it ends.
 * </ol>
 */
public final class ButtonTouches {
    public static final String CASE = "buttons";
    /** The frame count that shows every step. */
    public static final int FRAMES = 9;
    /** Pixels the knob is dragged right. */
    public static final float KNOB_SHIFT = 40f;

    public static final float BUTTON_X = 0.5f;
    public static final float BUTTON_Y = 0.325f;
    /** Where the first touch goes off the button, and where the second begins and ends. */
    public static final float BELOW_Y = 0.7f;
    public static final float BESIDE_X = 0.15f;
    /** The joystick's centre. */
    public static final float STICK_X = 0.5f;
    public static final float STICK_Y = 0.5f;

    private static final int BEGIN = 0;
    private static final int MOVE = 1;
    private static final int END = 2;

    private static long sTime;

    private ButtonTouches() {}

    /** The step that follows the frame of that number (from 0). */
    static void afterFrame(int frame, int width, int height) {
        float bx = BUTTON_X * width;
        float by = BUTTON_Y * height;
        float sx = STICK_X * width;
        float sy = STICK_Y * height;
        switch (frame) {
            case 1 -> touch(1, bx, by, BEGIN, "begin on the button");
            case 2 -> touch(1, bx, BELOW_Y * height, MOVE, "move off the button");
            case 3 -> touch(1, bx, BELOW_Y * height, END, "end off the button");
            case 4 -> {
                touch(2, BESIDE_X * width, by, BEGIN, "begin beside the button");
                touch(2, bx, by, MOVE, "slide onto the button");
            }
            case 5 -> {
                touch(2, BESIDE_X * width, by, MOVE, "slide off the button");
                touch(2, BESIDE_X * width, by, END, "end beside the button");
            }
            case 6 -> {
                touch(3, sx, sy, BEGIN, "begin on the joystick's centre");
                touch(3, sx + KNOB_SHIFT, sy, MOVE, "drag the knob right");
            }
            case 7 -> touch(3, sx + KNOB_SHIFT, sy, END, "let the knob go");
            default -> {}
        }
    }

    private static void touch(int id, float x, float y, int phase, String what) {
        sTime += 16;
        System.out.printf("touch %d at (%.1f, %.1f), phase %d: %s%n", id, x, y, phase, what);
        LMVDataInteraction.onTouchUpdateNative(id, x, y, 0f, 0f, sTime, phase, 1f);
    }
}

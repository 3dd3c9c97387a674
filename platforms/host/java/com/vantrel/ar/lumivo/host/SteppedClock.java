package com.vantrel.ar.lumivo.host;

/**
 * The engine's clock stepped by hand: from {@link #start} until {@link #stop} the engine's time
 * moves only by {@link #step}, so that a case's timed behaviour shows in the same frames however
 * long each frame takes to draw.
 */
final class SteppedClock {
    private SteppedClock() {}

    static void start() {
        nativeStart();
    }

    static void step(int milliseconds) {
        nativeStep(milliseconds);
    }

    /** Back to the wall clock. */
    static void stop() {
        nativeStop();
    }

    private static native void nativeStart();

    private static native void nativeStep(int milliseconds);

    private static native void nativeStop();
}

package com.vantrel.ar.lumivo.host;

/**
 * The engine's clock, stepped by the demo: while stepped it stands still but for the milliseconds
 * the demo adds after each frame, so a case's actions advance by fixed frame steps however long
 * the host takes to render.
 */
final class HostClock {
    private HostClock() {}

    /** From now on the clock moves only by {@link #advance}; it starts at the system clock's time. */
    static void step() {
        nativeStep();
    }

    /** Moves the stepped clock on (0 to 60000 ms; other values are refused). */
    static void advance(int ms) {
        nativeAdvance(ms);
    }

    /** Back to the system clock. */
    static void release() {
        nativeRelease();
    }

    private static native void nativeStep();

    private static native void nativeAdvance(int ms);

    private static native void nativeRelease();
}

package com.vantrel.ar.lumivo.host;

/**
 * The engine's clock, stepped by hand: once {@link #nativeUseSteppedClock} is called the engine
 * reads time only as the sum of the steps given since, so frame n of a case is the same on any
 * machine. Switch before the engine starts: timers made on the other clock would see time jump.
 */
public final class HostClock {
    private HostClock() {}

    /** The engine's clock starts again at 0 and moves only by {@link #nativeStep}. */
    public static native void nativeUseSteppedClock();

    /** Moves the stepped clock on by {@code ms} milliseconds (nothing for 0 or less). */
    public static native void nativeStep(int ms);

    /** Back to the system clock, counting again from 0. */
    public static native void nativeUseWallClock();
}

package com.vantrel.ar.lumivo.host;

/**
 * The engine's clock, stepped by hand: once {@link #nativeUseSteppedClock} is called the engine
 * reads the wall's time of that moment plus the steps given since, so frame n of a case is the same
 * on any machine.
 */
public final class HostClock {
    private HostClock() {}

    /** From now on the engine's clock moves only by {@link #nativeStep}. */
    public static native void nativeUseSteppedClock();

    /** Moves the stepped clock on by {@code ms} milliseconds (nothing for 0 or less). */
    public static native void nativeStep(int ms);

    /** Back to the system clock. */
    public static native void nativeUseWallClock();
}

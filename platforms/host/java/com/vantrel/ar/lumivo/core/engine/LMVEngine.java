package com.vantrel.ar.lumivo.core.engine;

/** Brings the engine up and down: version handshake, configuration. */
public final class LMVEngine {
    /** The release this Java side belongs to; the engine refuses work on a mismatch. */
    public static final String VERSION = "4.10.0";

    static {
        NativeLibraries.load();
    }

    private LMVEngine() {}

    public static native boolean libraryHasLoaded();

    /** True when the versions match and the engine's messages will reach Java. */
    public static native boolean nativeSetup(String version);

    public static native void nativeSetConfig(String key, String value);

    public static native void nativeSetTargetInfo();

    public static native void nativeFinalize();
}

package com.vantrel.ar.lumivo.core.engine;

/**
 * Brings the engine up and down: version handshake, the main application's start, configuration,
 * pause and resume, teardown. Work that touches the engine waits for the render thread (the
 * teardown also for the IO thread), so none of it does anything before the renderer's context is
 * set up.
 */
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

    /**
     * Starts the main application (bridge message 6 follows); a running one is destroyed first.
     * False when the versions did not match or the render context is not set up yet.
     */
    public static native boolean nativeCreateApp(int previewWidth, int previewHeight, int windowWidth,
            int windowHeight, float value);

    public static native void nativeSetConfig(String key, String value);

    public static native void nativeSetTargetInfo();

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    /** Interrupts the application, then destroys it behind any content load still queued. */
    public static native void nativeDestroyEngine();

    public static native void nativeSetEngineBlendState(int state);

    public static native boolean nativeIsAppControllerInterrupt();

    public static native void nativeFinalize();
}

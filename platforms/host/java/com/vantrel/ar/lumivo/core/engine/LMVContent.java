package com.vantrel.ar.lumivo.core.engine;

/**
 * Loads and unloads content packages: cases (run by the main application) and templates, and
 * tells the engine the preview and view sizes. Loads are queued on the engine's IO thread and
 * return at once; their outcome arrives as bridge messages (8 for a case, then 50 with the
 * pipeline's filter names; 13 for a template). Unloads wait until they are done (9 for a case,
 * 14 for a template). A first load after start or after {@link LMVEngine#nativeDestroyEngine}
 * starts the main application itself.
 */
public final class LMVContent {
    static {
        NativeLibraries.load();
    }

    private LMVContent() {}

    public static native void nativeLoadCase(String casePath, int previewWidth, int previewHeight);

    public static native void nativeLoadTemplete(String templatePath, int previewWidth, int previewHeight);

    public static native void nativeSetPreviewSize(int width, int height);

    public static native void nativeSetWindowSize(int width, int height);

    public static native void nativeUnloadCase();

    public static native void nativeUnloadTemplete();
}

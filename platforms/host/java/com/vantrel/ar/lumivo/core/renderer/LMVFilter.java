package com.vantrel.ar.lumivo.core.renderer;

import android.graphics.Bitmap;
import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/**
 * Adjusts the running pipeline's filters by the names they were created with (only filters made
 * for reuse are found that way), applies filter configuration files and switches off a case's
 * colour table.
 */
public final class LMVFilter {
    static {
        NativeLibraries.load();
    }

    private LMVFilter() {}

    public static native void nativeAdjustFilterWithFloatParam(String filterName, String key, float value);

    public static native void nativeAdjustFilterWithIntParam(String filterName, String key, int value);

    /** A null array is handed on as no values. */
    public static native void nativeAdjustFilterWithFloatArrayParam(String filterName, String key, float[] values);

    public static native void nativeAdjustFilterWithStringParam(String filterName, String key, String value);

    /** The bitmap's pixels as bytes; only ARGB_8888 bitmaps with tightly packed rows are taken. */
    public static native void nativeAdjustFilterWithAssetTextureParam(String filterName, String key, Bitmap bitmap);

    /** Applies the file's default values; returns its adjustable properties as JSON text, "" without. */
    public static native String nativeAdjustFilterWithJsonPathParam(String path);

    /** As the JSON path call, for the configuration file inside a case folder. */
    public static native String nativeAdjustFilterWithCasePathParam(String casePath);

    /**
     * Puts the bitmap (ARGB_8888, tightly packed rows) at the rectangle {x, y, width, height} on the
     * output view of that id; without a bitmap or a rectangle the view's watermark is taken off.
     */
    public static native void nativeSetWatermark(String targetId, Bitmap bitmap, float[] rect);

    /** Sets "has_case_pixel" of the filter named "globalLutFilter" to 0. */
    public static native void nativeDisableCaseLutTexture();
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;
import java.io.File;

/** Test-only natives that make filters and look inside them (see native/filter_probe_jni.cpp). */
final class FilterProbe {
    static {
        NativeLibraries.load();
        System.load(new File(System.getProperty("lumivo.lib.dir"), "libandroidtesthost.so").getAbsolutePath());
    }

    private FilterProbe() {}

    /** A pipeline filter of that type and name, its id ("" when not made); render thread. */
    static native String make(String type, String name, boolean reuse);

    /** The float property, NaN without one. */
    static native float floatProperty(String id, String name);

    /** The int property, Integer.MIN_VALUE without one. */
    static native int intProperty(String id, String name);

    /** The intensity a colour-lookup filter draws with, NaN for other filters. */
    static native float lutIntensity(String id);

    /** One pixel 0xRRGGBBAA drawn through the filter, the output alike; render thread. */
    static native int drawPixel(String id, int rgba);

    /** A 4 x 4 texture output's id; render thread. */
    static native String makeTextureOutput();

    /** "off", or "pixel RRGGBBAA rect x,y,w,h" of the view's watermark; render thread. */
    static native String watermark(String id);
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;
import java.io.File;

/** Test-only natives that look inside the renderer's engine side (see native/renderer_probe_jni.cpp). */
final class RendererProbe {
    static {
        NativeLibraries.load();
        System.load(new File(System.getProperty("lumivo.lib.dir"), "libandroidtesthost.so").getAbsolutePath());
    }

    private RendererProbe() {}

    static native void setDumpFolder(String folder);

    /** "name:texture type:WxH:rotation;" of each listed pixel reader. */
    static native String readers();

    /** Puts a colour-inverting filter between the input and the outputs; false when not made. */
    static native boolean insertInvertFilter();

    static native int captureTextureCount();
}

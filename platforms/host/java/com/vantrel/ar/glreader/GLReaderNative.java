package com.vantrel.ar.glreader;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/** A pixel read into the pixel-pack buffer bound on the calling thread's current GL context. */
public final class GLReaderNative {
    static {
        NativeLibraries.load();
    }

    private GLReaderNative() {}

    /** Reads at offset 0 of the bound pack buffer; nothing without a context or a bound buffer. */
    public static native void glReadPixels(int x, int y, int width, int height, int format, int type);
}

package com.vantrel.ar.lumivo.host;

/**
 * A read-back of the input source's live frames, reported through the renderer's
 * pixelReadCallback. Stands in for the engine library's pixel-reader natives.
 */
public final class HostPixelReader {
    private HostPixelReader() {}

    /** A reader of width x height RGBA frames; 0 when there is no input source. */
    public static native long attach(int width, int height, String name);

    public static native void detach(long reader);
}

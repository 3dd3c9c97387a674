package com.vantrel.ar.lumivo.host;

/**
 * The model case ({@code examples/cases/model}) poses its model at a frame of its node animation.
 * A case script will start the model's animation through its executor, which advances the model's
 * time every frame; until scripts can, the demo sets that time itself with one native, on the render
 * thread, as the executor does: the frame times the model's seconds per frame.
 */
public final class ModelWorld {
    private ModelWorld() {}

    /**
     * Poses every model node of the current scene at {@code frame}, looping over the model's frames;
     * the number of nodes posed (0 when the case has no scene or no model).
     */
    public static int showFrame(float frame) {
        return nativeShowFrame(frame);
    }

    private static native int nativeShowFrame(float frame);
}

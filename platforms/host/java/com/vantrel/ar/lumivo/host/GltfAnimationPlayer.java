package com.vantrel.ar.lumivo.host;

/**
 * Plays the glTF clips of the gltf_animation case ({@code examples/cases/gltf_animation}) for the
 * demo: before each frame, every clip of the case's models is sampled at frame / 30 seconds, held
 * at its end, with the calls the engine's clip executors make. It stands in until a case can start
 * its clips itself through the scene scripting API.
 */
public final class GltfAnimationPlayer {
    /** Frames per second of the clips' clock. */
    public static final int FRAMES_PER_SECOND = 30;

    private GltfAnimationPlayer() {}

    /** Samples every clip for frame {@code frame}; runs on the render thread. The models played. */
    public static int applyFrame(int frame) {
        return nativeApplyFrame(frame);
    }

    private static native int nativeApplyFrame(int frame);
}

package com.vantrel.ar.lumivo.host;

/**
 * Starts the animations of a case's models ({@code examples/cases/gltf_animation}) through the
 * engine's animation executors, as a case script's animation session does: every glTF clip (node
 * and morph-weight channels) and every model's node animation, looping without end; or, for a case
 * whose script plays its animations itself ({@code examples/cases/model}), only watches them. The
 * engine's frames then step them; the demo collects the frame steps their action queues got, which
 * the checks turn into the poses they expect.
 */
public final class CaseAnimations {
    private CaseAnimations() {}

    /** Starts every animation of the current scene once; runs on the render thread. The executors started. */
    public static int start() {
        return nativeStart();
    }

    /**
     * Watches the queues of every entity of the current scene that already runs an action;
     * runs on the render thread. The entities watched.
     */
    public static int probe() {
        return nativeProbe();
    }

    /**
     * The frame steps, in milliseconds, the animated entities' queues got since the last call (none
     * when no frame stepped them); null when nothing was started or the queues got different steps.
     * Runs on the render thread.
     */
    public static int[] takeSteps() {
        return nativeTakeSteps();
    }

    private static native int nativeStart();

    private static native int nativeProbe();

    private static native int[] nativeTakeSteps();
}

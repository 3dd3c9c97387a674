package com.vantrel.ar.lumivo.core.engine3d;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/**
 * The 3D scene of the running case, reached from the application without a script. Scene objects
 * cross as handles (their addresses), -1 meaning none; a handle is meaningful only while the case
 * that made it stays loaded, and a handle the engine no longer knows is refused. The engine3d
 * natives read and change scene objects on the calling thread, so call them on the render thread
 * ({@code LMVRenderer.nativeRunSyncOnRenderContext}).
 */
public final class LMVEngine3D {
    static {
        NativeLibraries.load();
    }

    private LMVEngine3D() {}

    /** The current scene, or -1 (also when the versions did not match). */
    public static native long nativeGetCurrentScene();

    /** The plane scrolls drag entities along: a x + b y + c z + d = 0. */
    public static native void nativeSetMovePlane(float a, float b, float c, float d);

    /**
     * Weights by blend-shape name for the face models the engine knows, applied on the render
     * thread after the call returns; arrays of different or zero length are ignored, and a later
     * equal name wins.
     */
    public static native void nativeSetBlendShape(String[] names, double[] weights);
}

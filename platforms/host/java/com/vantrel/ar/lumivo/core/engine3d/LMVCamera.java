package com.vantrel.ar.lumivo.core.engine3d;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/**
 * The current scene's camera by handle: view matrix (16 floats, column after column), field of
 * view and planes. A handle of -1 gives -1.0 or null and changes nothing.
 */
public final class LMVCamera {
    static {
        NativeLibraries.load();
    }

    private LMVCamera() {}

    /** The current scene's active camera, kept until {@link #nativeDestory}; -1 without one. */
    public static native long nativeCheckSceneCameraValid();

    /** Taken only while the camera accepts a view from outside. */
    public static native void nativeSetViewMatrix(long camera, float[] matrix);

    public static native float[] nativeGetViewMatrix(long camera);

    public static native void nativeSetFieldOfView(long camera, float value);

    public static native float nativeGetFieldOfView(long camera);

    public static native void nativeSetZNear(long camera, float value);

    public static native float nativeGetZNear(long camera);

    public static native void nativeSetZFar(long camera, float value);

    public static native float nativeGetZFar(long camera);

    /** Forgets the kept camera. */
    public static native void nativeDestory();
}

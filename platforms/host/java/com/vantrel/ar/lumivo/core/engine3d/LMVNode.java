package com.vantrel.ar.lumivo.core.engine3d;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/**
 * A node (or camera) by handle. Vectors are 3 or 4 floats, matrices 16 floats column after column;
 * a shorter array or a null string is ignored. A handle of -1 gives null or -1 and changes
 * nothing; a lookup that finds nothing gives 0.
 */
public final class LMVNode {
    static {
        NativeLibraries.load();
    }

    private LMVNode() {}

    public static native void nativeInit();

    public static native String nativeGetName(long node);

    public static native void nativeSetName(long node, String name);

    public static native float[] nativeGetTransform(long node);

    public static native void nativeSetTransform(long node, float[] matrix);

    public static native float[] nativeGetWorldTransform(long node);

    public static native void nativeSetWorldTransForm(long node, float[] matrix);

    public static native float[] nativeInitialTransform(long node);

    public static native void nativeSetPosition(long node, float[] xyz);

    public static native float[] nativeGetPosition(long node);

    public static native void nativeSetWorldPosition(long node, float[] xyz);

    public static native float[] nativeGetWorldPosition(long node);

    public static native void nativeSetRotation(long node, float[] xyzw);

    public static native float[] nativeGetRotation(long node);

    /** Radians about x, y and z. */
    public static native void nativeSetEulerAngles(long node, float[] angles);

    public static native float[] nativeGetEulerAngles(long node);

    public static native void nativeSetRotateWorldAxis(long node, float[] xyz);

    public static native float[] nativeGetRotateWorldAxis(long node);

    public static native float[] nativeGetScale(long node);

    public static native long nativeGetParentNodePtr(long node);

    public static native long nativeGetChildNodeByName(long node, String name);

    /**
     * Sets a uniform on the node's mesh material: an Integer or Float as four equal floats, a
     * Vector4f, or a Matrixf4x4; any other value is ignored.
     */
    public static native void nativeUpdateUniform(long node, String name, Object value);
}

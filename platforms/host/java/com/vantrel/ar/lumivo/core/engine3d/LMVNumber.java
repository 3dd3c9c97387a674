package com.vantrel.ar.lumivo.core.engine3d;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/** Vector computations done the engine's way. */
public final class LMVNumber {
    static {
        NativeLibraries.load();
    }

    private LMVNumber() {}

    /** The rotation (x, y, z, w) that turns the first unit vector into the second. */
    public static native float[] nativeRotationBetweenVector(float x1, float y1, float z1, float x2, float y2, float z2);
}

package com.vantrel.ar.lumivo.representation;

/** A 4 x 4 float matrix kept column after column, the order the engine uses. */
public class Matrixf4x4 {
    private float[] mMatrix = new float[16];

    public Matrixf4x4() {
        for (int i = 0; i < 4; ++i) {
            mMatrix[i * 5] = 1.0f;
        }
    }

    /** The backing array itself, not a copy. */
    public float[] getMatrix() {
        return mMatrix;
    }

    /** Takes the array as it is; the engine always hands over 16 elements. */
    public void setMatrix(float[] matrix) {
        mMatrix = matrix;
    }
}

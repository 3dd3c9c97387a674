package com.vantrel.ar.lumivo.tests.android;

/** Test-only natives of the engine3d test (see native/engine3d_probe_jni.cpp); render thread only. */
final class Engine3DProbe {
    static {
        // TestHost loads the engine and the test library.
        TestHost.check(true, "");
    }

    private Engine3DProbe() {}

    static native float[] meshUniform(long node, String name, int floats);

    static native boolean addBlendShapeModel(String name);

    static native String pendingMorphWeights(String entityName);
}

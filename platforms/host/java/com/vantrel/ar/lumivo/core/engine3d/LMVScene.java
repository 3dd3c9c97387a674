package com.vantrel.ar.lumivo.core.engine3d;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/**
 * A scene by handle: its nodes by name (0 when there is none), name, camera, relocation,
 * visibility and off-screen guidance. A handle of -1 gives -1 or null and changes nothing.
 */
public final class LMVScene {
    static {
        NativeLibraries.load();
    }

    private LMVScene() {}

    public static native long nativeGetRootNode(long scene);

    public static native String nativeGetName(long scene);

    /** "root" is always the root node. */
    public static native long nativeGetNodeByName(long scene, String name);

    public static native long nativeGetActiveCamera(long scene);

    /** Null for a node without a name. */
    public static native String nativeGetNodeName(long node);

    /** Every transform of the scene back to its initial value. */
    public static native void nativeRelocate(long scene);

    public static native void nativeSetVisible(long scene, boolean visible);

    public static native void nativeSetOffScreenGuideWork(long scene, boolean on);
}

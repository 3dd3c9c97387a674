package com.vantrel.ar.lumivo.core.engine;

import java.util.HashMap;

/** Key-value data that the case scripts find in the engine's shared maps. */
public final class LMVScriptEnvironment {
    static {
        NativeLibraries.load();
    }

    private LMVScriptEnvironment() {}

    /** Replaces the shared environment's values with the map's entries. */
    public static native void nativeSetSharedEnvironment(HashMap<String, Object> map);

    public static native HashMap<String, Object> nativeGetSharedEnvironment();

    /** Replaces the native data pipe's values with the map's entries. */
    public static native void nativeSetDataPip(HashMap<String, Object> map);
}

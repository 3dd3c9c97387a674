package com.vantrel.ar.lumivo.util;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;

/** The engine's log switches; usable before the engine is set up. */
public final class LogUtil {
    public static final int LEVEL_INFO = 0;
    public static final int LEVEL_DEBUG = 1;
    public static final int LEVEL_WARN = 2;
    public static final int LEVEL_ERROR = 3;

    static {
        NativeLibraries.load();
    }

    private LogUtil() {}

    /** Switches one level (0 INFO to 3 ERROR) on or off; other levels are ignored. */
    public static native void nativeSetEngineLogLevel(int level, boolean on);

    /** Switches one module (0 Default to 7 Lua) on or off, with the modules connected to it. */
    public static native void nativeEnableEngineModuleLog(int module, boolean on);
}

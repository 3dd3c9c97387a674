package com.vantrel.ar.lumivo.core.engine;

import java.io.File;

/**
 * Loads the engine's two libraries, libkiln before libstratum which needs it, from the folder
 * named by the system property "lumivo.lib.dir" (the build folder), where Android would find them
 * on the library path. Loading twice is harmless.
 */
public final class NativeLibraries {
    private NativeLibraries() {}

    public static synchronized void load() {
        String dir = System.getProperty("lumivo.lib.dir");
        if (dir == null) {
            throw new IllegalStateException("set -Dlumivo.lib.dir to the folder holding libkiln.so");
        }
        for (String name : new String[] {"libkiln.so", "libstratum.so"}) {
            System.load(new File(dir, name).getAbsolutePath());
        }
    }
}

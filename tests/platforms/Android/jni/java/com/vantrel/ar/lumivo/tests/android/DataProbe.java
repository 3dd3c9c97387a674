package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;
import java.io.File;

/** Test-only natives that look inside the engine's data (see native/data_probe_jni.cpp). */
final class DataProbe {
    static {
        NativeLibraries.load();
        System.load(new File(System.getProperty("lumivo.lib.dir"), "libandroidtesthost.so").getAbsolutePath());
    }

    private DataProbe() {}

    /** "type T WxH int60 N status S faces F: (x,y,z)...;" of a live algorithm record. */
    static native String record(long address);

    /** "ids I... poses P t (x,y,z)..." of a live face record: face ids and head-pose translations. */
    static native String facePoses(long address);

    /** A registered 320x240 record of the type, as the algorithm library makes them, holding a 3-point face. */
    static native long libraryRecord(int type);

    /** "faces N points P frame WxH" of the landmark store, or "empty". */
    static native String landmarkStore();

    /** Writes down every gesture the current application receives; false without one. */
    static native boolean recordGestures();

    /** The gestures written down since the last call, each ending in ';'. */
    static native String takeGestures();

    /** Stores a whole number in the shared environment as a script's table does. */
    static native void putScriptNumber(String key, int value);

    /** The int under the key in the shared environment, -1 without one. */
    static native int environmentInt(String key);

    static native int dataPipeSize();

    /** The mask texture's GL name the renderer reads, -1 without one. */
    static native int maskTextureId();

    /** The four log level switches as digits, INFO first. */
    static native String logSwitches();

    /** On the render thread: a framebuffer cleared to the colour, and a zeroed pack buffer, bound. */
    static native void bindPackBuffer(int width, int height, float r, float g, float b, float a);

    /** On the render thread: the first bytes of the bound pack buffer. */
    static native byte[] packBufferBytes(int length);

    /** On the render thread: unbinds and deletes what bindPackBuffer made. */
    static native void releasePackBuffer();
}

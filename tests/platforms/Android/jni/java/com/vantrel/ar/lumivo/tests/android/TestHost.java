package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.NativeLibraries;
import java.io.File;

/** Test-only natives (see native/android_test_host_jni.cpp) and the checks of the test programs. */
final class TestHost {
    static {
        NativeLibraries.load();
        System.load(new File(System.getProperty("lumivo.lib.dir"), "libandroidtesthost.so").getAbsolutePath());
    }

    private static int sFailures;

    private TestHost() {}

    static native void installEcho(int type);

    static native int callOnLoadAgain();

    static native void setPreference(int scope, String key, String value);

    static native String getPreference(int scope, String key);

    /** The bytes the engine's text holds for the string (null for a null string: empty). */
    static native byte[] engineBytes(String text);

    /** The string the engine's text bytes give in Java. */
    static native String fromEngineBytes(byte[] bytes);

    static native boolean updateWebViewFrame(int texture, int frame);

    static native int runOnGlThreads();

    /** "preview WxH window WxH value V platform P" of the controller's start record, or "none". */
    static native String applicationContext();

    /** The current application's run state: 0 stopped, 1 running, 2 paused; -1 without one. */
    static native int currentApplicationState();

    /** Installs a pipeline holding only the engine stage, which records every property set on it. */
    static native void recordEnginePipeline();

    /** The recorded property sets since the last call, each "id property values;". */
    static native String takeEnginePipelineCalls();

    static native void removeEnginePipeline();

    /** Keeps every engine log line from now on (they still go to stderr). */
    static native void captureLog();

    /** The log lines kept since the last call. */
    static native String takeLog();

    static void check(boolean ok, String what) {
        if (!ok) {
            ++sFailures;
            System.err.println("FAILED: " + what);
        }
    }

    static void equal(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
                what + ": expected <" + expected + "> got <" + actual + ">");
    }

    static void finish() {
        if (sFailures > 0) {
            System.err.println(sFailures + " check(s) failed");
            System.exit(1);
        }
        System.exit(0);
    }
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.LMVEngine;

/** Library load, its second load, and the version handshake that gates the guarded natives. */
public class LibraryLoadTest {
    public static void main(String[] args) {
        TestHost.check(LMVEngine.libraryHasLoaded(), "libraryHasLoaded");
        TestHost.equal(65540, TestHost.callOnLoadAgain(), "JNI_OnLoad again keeps the cache and returns 1.4");
        TestHost.startLogCapture();

        // Guarded before the handshake, even with a right-looking key.
        LMVEngine.nativeSetConfig("grading", "{}");
        String log = TestHost.takeLog();
        TestHost.check(log.contains("the jar and so version is not identical"), "guard line before setup: " + log);
        TestHost.check(log.contains("(vantrel_ar_jni:"), "guard line names the native's file: " + log);

        TestHost.check(!LMVEngine.nativeSetup(null), "null version refused");
        TestHost.check(!LMVEngine.nativeSetup("0.0.1"), "wrong version refused");
        log = TestHost.takeLog();
        TestHost.check(log.contains("when calling nativeSetup the jar and so version is not identical"), log);
        LMVEngine.nativeFinalize();
        TestHost.check(TestHost.takeLog().contains("the jar and so version is not identical"), "still guarded");

        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "right version accepted");
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "a second setup installs a fresh port");
        TestHost.takeLog();
        LMVEngine.nativeSetConfig("grading", null);
        LMVEngine.nativeSetConfig(null, "{}");
        LMVEngine.nativeSetConfig("other", "{}");
        LMVEngine.nativeFinalize();
        log = TestHost.takeLog();
        TestHost.check(!log.contains("the jar and so version is not identical"), "no guard line after setup: " + log);
        TestHost.check(log.contains("nativeSetConfig without a key"), "null key logged: " + log);
        TestHost.finish();
    }
}

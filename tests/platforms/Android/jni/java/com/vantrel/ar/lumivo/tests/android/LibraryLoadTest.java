package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.LMVEngine;

/** Library load, its second load, and the version handshake that gates the guarded natives. */
public class LibraryLoadTest {
    public static void main(String[] args) {
        TestHost.check(LMVEngine.libraryHasLoaded(), "libraryHasLoaded");
        TestHost.equal(65540, TestHost.callOnLoadAgain(), "JNI_OnLoad again keeps the cache and returns 1.4");
        // Guarded natives before the handshake refuse their work without touching their arguments.
        LMVEngine.nativeSetConfig("grading", "{}");
        LMVEngine.nativeFinalize();
        TestHost.check(!LMVEngine.nativeSetup(null), "null version refused");
        TestHost.check(!LMVEngine.nativeSetup("0.0.1"), "wrong version refused");
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "right version accepted");
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "a second setup installs a fresh port");
        LMVEngine.nativeSetConfig("grading", null);
        LMVEngine.nativeSetConfig(null, "{}");
        LMVEngine.nativeSetConfig("other", "{}");
        TestHost.finish();
    }
}

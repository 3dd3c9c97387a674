package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.glreader.GLReaderNative;
import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.util.LogUtil;
import java.util.Arrays;

/**
 * LogUtil's switches, usable before the handshake, and GLReaderNative's read into the caller's
 * bound pixel-pack buffer.
 */
public class LogAndReaderTest {
    private static final int GL_RGBA = 0x1908;
    private static final int GL_UNSIGNED_BYTE = 0x1401;
    private static final String GUARD = "the jar and so version is not identical";

    /** A guarded native before the handshake: it writes its guard line at ERROR level. */
    static void guardLine() {
        LMVDataInteraction.nativeSetFaceLandMark(0, 0);
    }

    static void levels() {
        TestHost.captureLog();
        TestHost.equal("0001", DataProbe.logSwitches(), "only ERROR on after registration");
        LogUtil.nativeSetEngineLogLevel(LogUtil.LEVEL_ERROR, false);
        TestHost.equal("0000", DataProbe.logSwitches(), "ERROR off");
        guardLine();
        LogUtil.nativeEnableEngineModuleLog(99, true);
        TestHost.equal("", TestHost.takeLog(), "ERROR off silences every error line");

        LogUtil.nativeSetEngineLogLevel(LogUtil.LEVEL_ERROR, true);
        LogUtil.nativeSetEngineLogLevel(LogUtil.LEVEL_INFO, true);
        for (int level : new int[] {4, -1, Integer.MAX_VALUE, Integer.MIN_VALUE}) {
            LogUtil.nativeSetEngineLogLevel(level, false);
            LogUtil.nativeSetEngineLogLevel(level, true);
        }
        TestHost.equal("1001", DataProbe.logSwitches(), "levels out of range change nothing");
        guardLine();
        LogUtil.nativeEnableEngineModuleLog(99, true);
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "guard line back", GUARD);
        EngineContentTest.expectLogged(log, "unknown module", "unknown module 99, ignored");
        LogUtil.nativeSetEngineLogLevel(LogUtil.LEVEL_INFO, false);

        // The guard writes under FilterFramework: that module off silences it, on brings it back.
        LogUtil.nativeEnableEngineModuleLog(2, false);
        guardLine();
        TestHost.equal("", TestHost.takeLog(), "module off");
        LogUtil.nativeEnableEngineModuleLog(2, true);
        guardLine();
        EngineContentTest.expectLogged(TestHost.takeLog(), "module on", GUARD);
    }

    static byte[] sBytes;

    static void reader() {
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        LMVRenderer renderer = new LMVRenderer();
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        final int width = 4;
        final int height = 3;
        final int length = width * height * 4;
        renderer.nativeRunSyncOnRenderContext(() -> DataProbe.bindPackBuffer(width, height, 1f, 0f, 0.2f, 1f));
        // This thread has no context: the read does nothing, not even to the render thread's buffer.
        GLReaderNative.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
        renderer.nativeRunSyncOnRenderContext(() -> sBytes = DataProbe.packBufferBytes(length));
        TestHost.equal(Arrays.toString(new byte[length]), Arrays.toString(sBytes), "no context: nothing read");
        EngineContentTest.expectLogged(TestHost.takeLog(), "no context", "without a bound pack buffer, skipped");

        renderer.nativeRunSyncOnRenderContext(() -> {
            GLReaderNative.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
            sBytes = DataProbe.packBufferBytes(length);
            DataProbe.releasePackBuffer();
            // Nothing bound any more: refused rather than written to address 0.
            GLReaderNative.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
        });
        byte[] expected = new byte[length];
        for (int i = 0; i < length; i += 4) {
            expected[i] = (byte) 255;
            expected[i + 2] = (byte) 51;
            expected[i + 3] = (byte) 255;
        }
        TestHost.equal(Arrays.toString(expected), Arrays.toString(sBytes), "pixels in the bound pack buffer");
        EngineContentTest.expectLogged(TestHost.takeLog(), "unbound", "without a bound pack buffer, skipped");
        renderer.nativeContextDestroy();
    }

    public static void main(String[] args) {
        EngineContentTest.startWatchdog();
        levels();
        reader();
        TestHost.finish();
    }
}

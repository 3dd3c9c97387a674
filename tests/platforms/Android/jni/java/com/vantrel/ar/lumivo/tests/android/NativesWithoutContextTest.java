package com.vantrel.ar.lumivo.tests.android;

import android.graphics.Bitmap;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.renderer.LMVFilter;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.HostGL;
import java.util.List;

/**
 * An app may call any native at any time: every native whose work needs the render context logs
 * and does nothing while there is none, before the context is set up and after it is torn down,
 * and the context then comes up as usual.
 */
public class NativesWithoutContextTest {
    record Row(String name, String logged, Runnable call) {}

    static List<Row> rows() {
        Bitmap mark = Bitmap.createBitmap(2, 2, Bitmap.Config.ARGB_8888);
        float[] rect = {0.1f, 0.2f, 0.3f, 0.4f};
        String skipped = " before the render context was set up, skipped";
        return List.of(
                new Row("nativeSetWatermark", "nativeSetWatermark" + skipped,
                        () -> LMVFilter.nativeSetWatermark("1234", mark, rect)),
                new Row("nativeSetWatermark without a bitmap", "nativeSetWatermark" + skipped,
                        () -> LMVFilter.nativeSetWatermark("1234", null, null)),
                new Row("nativeCreatePixelReaderByPreFilterID", "nativeCreatePixelReaderByPreFilterID" + skipped,
                        () -> LMVRenderer.nativeCreatePixelReaderByPreFilterID(8, 8, 0, 3, "camera", 1, 0, 0)),
                new Row("nativeDestroyAllPixelReader", "nativeDestroyAllPixelReader" + skipped,
                        LMVRenderer::nativeDestroyAllPixelReader),
                new Row("nativeDestroyPixelReaderByPreFilterID", "nativeDestroyPixelReaderByPreFilterID" + skipped,
                        () -> LMVRenderer.nativeDestroyPixelReaderByPreFilterID(8, 8, 0, 0, "camera", 0)),
                new Row("nativeSetPixelReaderRotationByPixelInfo", "nativeSetPixelReaderRotationByPixelInfo" + skipped,
                        () -> LMVRenderer.nativeSetPixelReaderRotationByPixelInfo(8, 8, 0, 0, "camera", 1, 0)),
                new Row("nativeLoadDefaultFilterLuaPath", "nativeLoadDefaultFilterLuaPath" + skipped,
                        () -> LMVRenderer.nativeLoadDefaultFilterLuaPath("/nonexistent/default.lua")),
                new Row("nativeRunLuaScriptStr", "nativeRunLuaScriptStr" + skipped,
                        () -> LMVRenderer.nativeRunLuaScriptStr("x = 1")),
                new Row("nativeContextPurge", "nativeContextPurge" + skipped, LMVRenderer::nativeContextPurge),
                // Textures handed to Java live only as long as the context; none is found.
                new Row("nativeUploadPixelToTextureFromPath", "TextureObject is null",
                        () -> LMVRenderer.nativeUploadPixelToTextureFromPath(1234, "/nonexistent.png")));
    }

    static void callAll(List<Row> rows, String when) {
        for (Row row : rows) {
            TestHost.captureLog();
            row.call().run();
            String log = TestHost.takeLog();
            EngineContentTest.expectLogged(log, row.name() + " " + when, row.logged());
        }
    }

    public static void main(String[] args) throws Exception {
        EngineContentTest.startWatchdog();
        LMVRenderer renderer = new LMVRenderer();
        // Versions match, so only the missing context stands in the way.
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        List<Row> rows = rows();
        callAll(rows, "before set-up");

        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        renderer.nativeRunSyncOnRenderContext(() -> {});
        renderer.nativeContextDestroy();
        // The teardown forgets the handshake; an app that keeps calling has made it again.
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup again");
        callAll(rows, "after tear-down");
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context again");
        long texture = renderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, 8, 8);
        TestHost.check(texture != 0, "a texture from the new context");
        renderer.nativeReturnTexture(texture);
        renderer.nativeContextDestroy();
        TestHost.finish();
    }
}

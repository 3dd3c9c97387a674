package com.vantrel.ar.lumivo.tests.android;

import android.graphics.Bitmap;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.renderer.LMVFilter;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * LMVFilter: property writes reach filters made for reuse by name, a colour table bitmap recolours
 * frames when it is packed RGBA, configuration files apply their defaults and list what can be
 * adjusted.
 */
public class FilterTest {
    static String sId;
    static String sHidden;
    static int sPixel;

    static int draw(LMVRenderer renderer, String id, int rgba) {
        renderer.nativeRunSyncOnRenderContext(() -> sPixel = FilterProbe.drawPixel(id, rgba));
        return sPixel;
    }

    /** A 64 x 64 table of 16 levels that stores 255 minus every channel. */
    static Bitmap invertedTable(Bitmap bitmap) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                int r = 255 - (x % 16) * 17;
                int g = 255 - (y % 16) * 17;
                int b = 255 - ((y / 16) * 4 + x / 16) * 17;
                bitmap.setPixel(x, y, 0xff000000 | (r << 16) | (g << 8) | b);
            }
        }
        return bitmap;
    }

    static void properties(LMVRenderer renderer) {
        LMVFilter.nativeAdjustFilterWithFloatParam("globalLutFilter", "intensity", 1.5f);
        TestHost.equal(1.0f, FilterProbe.lutIntensity(sId), "1.5 is held at 1");
        LMVFilter.nativeAdjustFilterWithFloatParam("globalLutFilter", "intensity", 0.25f);
        // Not reachable: an unknown name, a filter made without reuse, a null key or name.
        TestHost.captureLog();
        LMVFilter.nativeAdjustFilterWithFloatParam("noSuchFilter", "intensity", 0.75f);
        LMVFilter.nativeAdjustFilterWithFloatParam("hiddenLut", "intensity", 0.75f);
        LMVFilter.nativeAdjustFilterWithFloatParam("globalLutFilter", null, 0.75f);
        LMVFilter.nativeAdjustFilterWithFloatParam(null, "intensity", 0.75f);
        TestHost.equal(0.25f, FilterProbe.lutIntensity(sId), "unreachable writes change nothing");
        EngineContentTest.expectLogged(TestHost.takeLog(), "null name or key",
                "nativeAdjustFilterWithFloatParam: the filter name or key is null, skipped");
        TestHost.equal(0.0f, FilterProbe.lutIntensity(sHidden), "a filter made without reuse");

        LMVFilter.nativeAdjustFilterWithIntParam("globalLutFilter", "has_case_pixel", 1);
        LMVFilter.nativeDisableCaseLutTexture();
        TestHost.equal(0, FilterProbe.intProperty(sId, "has_case_pixel"), "case table off");
        TestHost.equal(0.25f, FilterProbe.lutIntensity(sId), "only has_case_pixel changes");
        TestHost.equal(1, FilterProbe.intProperty(sHidden, "has_case_pixel"), "only the named filter");
    }

    static void tableBitmap(LMVRenderer renderer) {
        final int in = 0x0011ffff;  // levels 0, 1 and 15: exactly on table entries
        final int inverted = 0xffee00ff;
        LMVFilter.nativeAdjustFilterWithFloatParam("globalLutFilter", "texture_width", 64);
        LMVFilter.nativeAdjustFilterWithFloatParam("globalLutFilter", "texture_height", 64);
        LMVFilter.nativeAdjustFilterWithFloatParam("globalLutFilter", "global_intensity", 1);
        TestHost.equal(in, draw(renderer, sId, in), "no table: the frame passes");

        TestHost.captureLog();
        Bitmap[] refused = {invertedTable(Bitmap.createBitmap(64, 64, Bitmap.Config.RGB_565)),
                            invertedTable(Bitmap.createPaddedBitmap(64, 64, Bitmap.Config.ARGB_8888, 64 * 4 + 16))};
        for (Bitmap bitmap : refused) {
            LMVFilter.nativeAdjustFilterWithAssetTextureParam("globalLutFilter", "texture_byte_array", bitmap);
            TestHost.equal(in, draw(renderer, sId, in), bitmap.getConfig() + " " + bitmap.getRowBytes() + ": no change");
        }
        EngineContentTest.expectLogged(TestHost.takeLog(), "skipped bitmaps", "is not packed RGBA_8888");

        Bitmap table = invertedTable(Bitmap.createBitmap(64, 64, Bitmap.Config.ARGB_8888));
        LMVFilter.nativeAdjustFilterWithAssetTextureParam("globalLutFilter", "texture_byte_array", table);
        TestHost.equal(Integer.toHexString(inverted), Integer.toHexString(draw(renderer, sId, in)), "recoloured by the table");
    }

    static String sText;

    static String watermark(LMVRenderer renderer, String view) {
        renderer.nativeRunSyncOnRenderContext(() -> sText = FilterProbe.watermark(view));
        return sText;
    }

    static void watermarks(LMVRenderer renderer) {
        renderer.nativeRunSyncOnRenderContext(() -> sText = FilterProbe.makeTextureOutput());
        String view = sText;
        TestHost.check(!view.isEmpty(), "output view made");
        Bitmap mark = Bitmap.createBitmap(2, 2, Bitmap.Config.ARGB_8888);
        mark.setPixel(0, 0, 0x80102030);
        String shown = "pixel 10203080 rect 0.1,0.2,0.3,0.4";
        LMVFilter.nativeSetWatermark(view, mark, new float[] {0.1f, 0.2f, 0.3f, 0.4f});
        TestHost.equal(shown, watermark(renderer, view), "the view holds the pixels and the rectangle");

        TestHost.captureLog();
        LMVFilter.nativeSetWatermark(view, mark, new float[] {0.5f, 0.5f, 0.5f});
        LMVFilter.nativeSetWatermark(view, Bitmap.createBitmap(2, 2, Bitmap.Config.RGB_565), new float[] {0, 0, 1, 1});
        LMVFilter.nativeSetWatermark(null, null, null);
        TestHost.equal(shown, watermark(renderer, view), "short rectangle, RGB_565, null id: no change");
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "short rectangle", "fewer than 4 values, skipped");
        EngineContentTest.expectLogged(log, "RGB_565", "is not packed RGBA_8888");
        EngineContentTest.expectLogged(log, "null id", "the target id is null, skipped");

        LMVFilter.nativeSetWatermark(view, mark, null);
        TestHost.equal("off", watermark(renderer, view), "no rectangle removes it");
    }

    static void configuration() throws Exception {
        Path dir = Files.createTempDirectory("lmvfilter");
        String file = "{\"filterlist\": [{\"FilterType\": \"LUTFilter\", \"filtername\": \"globalLutFilter\","
                + " \"defaultUniformList\": [{\"PropertyName\": \"intensity\", \"PropertyType\": \"float\", \"PropertyValue\": 0.5}],"
                + " \"adjustUniformList\": [{\"PropertyName\": \"global_intensity\", \"PropertyType\": \"float\", \"PropertyValue\": 0.75}]}]}";
        Path json = Files.writeString(dir.resolve("property_list.json"), file);
        String expected = "{\n\t\"FilterList\":\t[{\n\t\t\t\"FilterType\":\t\"LUTFilter\",\n\t\t\t\"FilterName\":\t\"globalLutFilter\",\n"
                + "\t\t\t\"UniformList\":\t[{\n\t\t\t\t\t\"PropertyName\":\t\"global_intensity\",\n\t\t\t\t\t\"PropertyType\":\t\"float\",\n"
                + "\t\t\t\t\t\"PropertyValue\":\t0.75\n\t\t\t\t}]\n\t\t}]\n}";
        TestHost.equal(expected, LMVFilter.nativeAdjustFilterWithJsonPathParam(json.toString()), "adjustable list");
        TestHost.equal(0.5f, FilterProbe.floatProperty(sId, "intensity"), "default applied");
        LMVFilter.nativeAdjustFilterWithFloatParam("globalLutFilter", "intensity", 0);
        TestHost.equal(expected, LMVFilter.nativeAdjustFilterWithCasePathParam(dir.toString()), "case folder's list");
        TestHost.equal(0.5f, FilterProbe.floatProperty(sId, "intensity"), "default applied from the case folder");

        TestHost.captureLog();
        TestHost.equal("", LMVFilter.nativeAdjustFilterWithJsonPathParam(null), "null path");
        TestHost.equal("", LMVFilter.nativeAdjustFilterWithCasePathParam(null), "null case path");
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "null path logged", ":) when adjust filter with case path, the param is null");
        TestHost.check(log.indexOf("the param is null") != log.lastIndexOf("the param is null"), "both logged");
    }

    public static void main(String[] args) throws Exception {
        EngineContentTest.startWatchdog();
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        LMVRenderer renderer = new LMVRenderer();
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        renderer.nativeRunSyncOnRenderContext(() -> {
            sId = FilterProbe.make("LUTFilter", "globalLutFilter", true);
            sHidden = FilterProbe.make("LUTFilter", "hiddenLut", false);
        });
        TestHost.check(!sId.isEmpty() && !sHidden.isEmpty(), "filters made");
        properties(renderer);
        tableBitmap(renderer);
        watermarks(renderer);
        configuration();
        renderer.nativeContextDestroy();
        TestHost.finish();
    }
}

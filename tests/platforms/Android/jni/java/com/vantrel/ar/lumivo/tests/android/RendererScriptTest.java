package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.LMVContent;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.message.LMVMessage;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.nio.file.Files;
import java.nio.file.Path;

/** Lua from Java through the renderer: text run in the template's script, files in the case's. */
public class RendererScriptTest {
    private static final int SCRIPT_MESSAGE = 1901;
    private static final int LUA_TEXT_RUN = 12;
    private static final String SEND = "ae.ARApplicationController:shared_instance():send_message_to_native({n = %d})\n";

    /** The message's "n", which scripts send as a Lua number; -1 without one. */
    static int number(EngineContentTest.Message message) {
        Object n = message.payload().get("n");
        return n instanceof Number ? ((Number) n).intValue() : -1;
    }

    public static void main(String[] args) throws Exception {
        EngineContentTest.startWatchdog();
        Path root = Files.createTempDirectory("renderer-script");
        String registering = "ae.ARApplicationController:shared_instance():add_application_with_name(\"fixture\")\n";
        Path folder = EngineContentTest.makeCase(root, "case", registering);
        Path extra = Files.writeString(folder.resolve("extra.lua"), String.format(SEND, 7));

        LMVMessage message = new LMVMessage((type, msgId, payload, responseId) ->
                EngineContentTest.sMessages.add(new EngineContentTest.Message(type, payload, "")));
        message.setup();
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        LMVRenderer renderer = new LMVRenderer();
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        TestHost.check(LMVEngine.nativeCreateApp(720, 1280, 720, 1280, 1f), "create");
        EngineContentTest.expect(6, "engine started");

        LMVContent.nativeLoadTemplete(folder.toString(), 720, 1280);
        EngineContentTest.expect(13, "template loaded");
        LMVRenderer.nativeRunLuaScriptStr(String.format(SEND, 1) + String.format(SEND, 2));
        for (int n = 1; n <= 2; ++n) {
            EngineContentTest.Message sent = EngineContentTest.expect(SCRIPT_MESSAGE, "the text's message " + n);
            TestHost.equal(n, number(sent), "the text's message " + n);
        }
        TestHost.equal(0, EngineContentTest.expect(LUA_TEXT_RUN, "then 12").payload().size(), "12 carries nothing");

        LMVContent.nativeLoadCase(folder.toString(), 720, 1280);
        EngineContentTest.expect(8, "case loaded");
        EngineContentTest.expect(50, "case filters");
        LMVRenderer.nativeLoadDefaultFilterLuaPath(extra.toString());
        TestHost.equal(7, number(EngineContentTest.expect(SCRIPT_MESSAGE, "the file's message")),
                "the file ran in the case's script");

        TestHost.captureLog();
        LMVRenderer.nativeRunLuaScriptStr(null);
        LMVRenderer.nativeLoadDefaultFilterLuaPath(null);
        EngineContentTest.expectQuiet("null script and path");
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "null script", "nativeRunLuaScriptStr: the script is null, skipped");
        EngineContentTest.expectLogged(log, "null path", "nativeLoadDefaultFilterLuaPath: the path is null, skipped");

        LMVContent.nativeUnloadCase();
        LMVEngine.nativeDestroyEngine();
        renderer.nativeContextDestroy();
        TestHost.finish();
    }
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.LMVContent;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.message.LMVMessage;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The engine's life from Java as an application drives it: what the natives refuse before the
 * version handshake and before the render context exists, the main application's start and
 * restart, engine-stage settings, case loads and unloads with their bridge messages, loads and
 * unloads racing each other, teardown and a load after it.
 */
public class EngineContentTest {
    private static final int ENGINE_STARTED = 6;
    private static final int CONTROLLER_DESTROYED = 7;
    private static final int CASE_LOADED = 8;
    private static final int CASE_UNLOADED = 9;
    private static final int TEMPLATE_LOADED = 13;
    private static final int TEMPLATE_UNLOADED = 14;
    private static final int FILTER_NAMES = 50;
    private static final long WAIT_SECONDS = 50;

    record Message(int type, HashMap<String, Object> payload, String thread) {}

    static final LinkedBlockingQueue<Message> sMessages = new LinkedBlockingQueue<>();

    static Message next(String what) throws InterruptedException {
        Message message = sMessages.poll(WAIT_SECONDS, TimeUnit.SECONDS);
        TestHost.check(message != null, what + ": a message arrived");
        return message != null ? message : new Message(-1, new HashMap<>(), "");
    }

    static Message expect(int type, String what) throws InterruptedException {
        Message message = next(what);
        TestHost.equal(type, message.type(), what + ": message type");
        return message;
    }

    /** Nothing arrives for a while: the native refused or had nothing to hand the work to. */
    static void expectQuiet(String what) throws InterruptedException {
        Message message = sMessages.poll(500, TimeUnit.MILLISECONDS);
        TestHost.check(message == null, what + ": no message, got " + (message == null ? "" : message.type()));
    }

    /** Types of the messages up to and including the first of type `last`. */
    static List<Integer> typesUntil(int last, String what) throws InterruptedException {
        List<Integer> types = new ArrayList<>();
        while (true) {
            Message message = next(what);
            if (message.type() < 0) return types;
            types.add(message.type());
            if (message.type() == last) return types;
        }
    }

    /** The kept log holds a line with every one of the parts. */
    static void expectLogged(String log, String what, String... parts) {
        for (String line : log.split("\n")) {
            boolean all = true;
            for (String part : parts) all &= line.contains(part);
            if (all) return;
        }
        TestHost.check(false, what + ": a log line with " + String.join(" and ", parts) + " in:\n" + log);
    }

    static Path makeCase(Path root, String name, String script) throws IOException {
        Path folder = Files.createDirectories(root.resolve(name));
        Files.write(folder.resolve("default.lua"), script.getBytes(StandardCharsets.UTF_8));
        return folder;
    }

    /** A load of a case without an application reports 8 (not succeeded) and then 50. */
    static void expectFailedLoad(String what) throws InterruptedException {
        Message loaded = expect(CASE_LOADED, what);
        TestHost.equal(0, loaded.payload().get("succeeded"), what + ": succeeded");
        TestHost.check(loaded.payload().get("case_id") instanceof Integer, what + ": case id given");
        Message names = expect(FILTER_NAMES, what);
        TestHost.check(names.payload().get("filter_name_list") instanceof ArrayList, what + ": filter name list");
    }

    /** Runs the body on a daemon thread, so that one stuck in a deadlock cannot keep the JVM up. */
    static Thread start(Runnable body) {
        Thread thread = new Thread(body);
        thread.setDaemon(true);
        thread.start();
        return thread;
    }

    /** A deadlock shows as this program not finishing: end it with a clear line instead. */
    static void startWatchdog() {
        start(() -> {
            try {
                Thread.sleep(TimeUnit.SECONDS.toMillis(WAIT_SECONDS * 4));
            } catch (InterruptedException e) {
                return;
            }
            System.err.println("FAILED: still running after " + WAIT_SECONDS * 4 + " s (deadlock)");
            Runtime.getRuntime().halt(1);
        });
    }

    public static void main(String[] args) throws Exception {
        startWatchdog();
        Path root = Files.createTempDirectory("engine-content");
        String empty = makeCase(root, "empty", "local nothing_registered = true\n").toString();
        String broken = makeCase(root, "broken", "this is not lua\n").toString();
        String registering = makeCase(root, "registering",
                "ae.ARApplicationController:shared_instance():add_application_with_name(\"fixture\")\n").toString();

        LMVMessage message = new LMVMessage((type, msgId, payload, responseId) ->
                sMessages.add(new Message(type, payload, Thread.currentThread().getName())));
        message.setup();
        TestHost.captureLog();

        // Before the version handshake every guarded native refuses.
        TestHost.check(!LMVEngine.nativeIsAppControllerInterrupt(), "interrupt query refused before setup");
        TestHost.check(!LMVEngine.nativeCreateApp(720, 1280, 1080, 1920, 1f), "create refused before setup");
        LMVContent.nativeLoadCase(empty, 720, 1280);
        expectQuiet("load before setup");
        String log = TestHost.takeLog();
        String guard = "the jar and so version is not identical";
        expectLogged(log, "engine guard", "(vantrel_ar_jni:", guard);
        expectLogged(log, "content guard", "(ar_content_jni:", guard);

        // Versions match, but there is no render context to start anything on yet.
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        TestHost.check(!LMVEngine.nativeCreateApp(720, 1280, 1080, 1920, 1f), "create refused without a render context");
        LMVContent.nativeLoadCase(empty, 720, 1280);
        LMVContent.nativeUnloadCase();
        expectQuiet("load and unload without a render context");
        log = TestHost.takeLog();
        expectLogged(log, "create without a render context", "nativeCreateApp before the render context was set up");
        expectLogged(log, "load without a render context", "nativeLoadCase before the render context was set up");

        LMVRenderer renderer = new LMVRenderer();
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");

        TestHost.check(LMVEngine.nativeCreateApp(720, 1280, 1080, 1920, 1f), "create");
        Message started = expect(ENGINE_STARTED, "create");
        TestHost.check(!"main".equals(started.thread()), "started message delivered on an engine thread");
        TestHost.equal("preview 720x1280 window 1080x1920 value 1 platform android", TestHost.applicationContext(),
                "start record");

        // A second start takes the first application down before starting again.
        TestHost.check(LMVEngine.nativeCreateApp(720, 1280, 1080, 1920, 0.5f), "create again");
        List<Integer> restart = typesUntil(ENGINE_STARTED, "create again");
        TestHost.check(restart.contains(CONTROLLER_DESTROYED)
                        && restart.indexOf(CONTROLLER_DESTROYED) < restart.indexOf(ENGINE_STARTED),
                "first application destroyed before the second start: " + restart);
        TestHost.equal("preview 720x1280 window 1080x1920 value 0.5 platform android", TestHost.applicationContext(),
                "second start record");

        // Engine-stage settings reach the pipeline's engine filter.
        TestHost.recordEnginePipeline();
        LMVEngine.nativeSetEngineBlendState(1);
        LMVEngine.nativeSetEngineBlendState(3);
        LMVEngine.nativeSetEngineBlendState(7);
        LMVContent.nativeSetPreviewSize(1080, 1920);
        TestHost.equal("is_enable_blend_engine 1;is_disable_blend_camera 1;framebuffer_size 1080 1920;",
                TestHost.takeEnginePipelineCalls(), "engine stage settings");
        LMVContent.nativeSetWindowSize(640, 480);
        TestHost.equal("preview 1080x1920 window 640x480 value 0.5 platform android", TestHost.applicationContext(),
                "sizes stored");
        TestHost.removeEnginePipeline();

        // Loads report through the bridge; a failed one leaves the controller interrupted.
        LMVContent.nativeLoadCase(broken, 720, 1280);
        expectFailedLoad("broken case");
        TestHost.check(LMVEngine.nativeIsAppControllerInterrupt(), "interrupted after a failed load");
        LMVContent.nativeLoadCase(empty, 720, 1280);
        expectFailedLoad("case without an application");
        LMVContent.nativeUnloadCase();
        expect(CASE_UNLOADED, "unload");

        // A case that registers its application loads and runs; pause and resume reach it.
        LMVContent.nativeLoadCase(registering, 720, 1280);
        Message loaded = expect(CASE_LOADED, "registering case");
        TestHost.equal(1, loaded.payload().get("succeeded"), "registering case: succeeded");
        expect(FILTER_NAMES, "registering case");
        TestHost.check(!LMVEngine.nativeIsAppControllerInterrupt(), "not interrupted after a good load");
        TestHost.equal(1, TestHost.currentApplicationState(), "running after the load");
        LMVEngine.nativeOnPause();
        TestHost.equal(2, TestHost.currentApplicationState(), "paused");
        LMVEngine.nativeOnResume();
        TestHost.equal(1, TestHost.currentApplicationState(), "resumed");
        LMVContent.nativeUnloadCase();
        expect(CASE_UNLOADED, "unload of a running case");
        TestHost.equal(-1, TestHost.currentApplicationState(), "no application after the unload");

        // A start right after a load waits for it: the controller is not torn down under the load.
        for (int round = 0; round < 10; ++round) {
            LMVContent.nativeLoadCase(registering, 720, 1280);
            TestHost.check(LMVEngine.nativeCreateApp(720, 1280, 1080, 1920, 1f), "create behind a load");
            List<Integer> types = typesUntil(ENGINE_STARTED, "create behind a load");
            TestHost.check(types.indexOf(FILTER_NAMES) >= 0 && types.indexOf(FILTER_NAMES) < types.indexOf(CONTROLLER_DESTROYED),
                    "the load finished before the restart: " + types);
        }

        LMVContent.nativeLoadCase(null, 720, 1280);
        LMVContent.nativeLoadTemplete(null, 720, 1280);
        expectQuiet("loads without a path");
        log = TestHost.takeLog();
        expectLogged(log, "case without a path", "nativeLoadCase without a path");
        expectLogged(log, "template without a path", "nativeLoadTemplete without a path");

        // Templates report 13 when loaded and 14 when unloaded.
        LMVContent.nativeLoadTemplete(broken, 720, 1280);
        TestHost.equal(0, expect(TEMPLATE_LOADED, "broken template").payload().get("succeeded"), "broken template");
        LMVContent.nativeLoadTemplete(registering, 720, 1280);
        TestHost.equal(1, expect(TEMPLATE_LOADED, "template").payload().get("succeeded"), "template loaded");
        LMVContent.nativeUnloadTemplete();
        expect(TEMPLATE_UNLOADED, "template unload");

        // A load queued behind a load, and an unload while both are queued or running: the unload
        // runs after them, in order, and nothing deadlocks.
        List<Integer> pattern = List.of(CASE_LOADED, FILTER_NAMES, CASE_LOADED, FILTER_NAMES, CASE_UNLOADED);
        for (int round = 0; round < 100; ++round) {
            LMVContent.nativeLoadCase(registering, 720, 1280);
            LMVContent.nativeLoadCase(empty, 720, 1280);
            LMVContent.nativeUnloadCase();
            List<Integer> types = new ArrayList<>();
            for (int i = 0; i < pattern.size(); ++i) types.add(next("round " + round).type());
            if (!pattern.equals(types)) {
                TestHost.equal(pattern, types, "messages of round " + round);
                break;
            }
        }

        // The same from two Java threads at once.
        Thread loader = start(() -> {
            for (int i = 0; i < 100; ++i) LMVContent.nativeLoadCase(i % 2 == 0 ? registering : empty, 720, 1280);
        });
        Thread unloader = start(() -> {
            for (int i = 0; i < 100; ++i) LMVContent.nativeUnloadCase();
        });
        loader.join();
        unloader.join();
        LMVContent.nativeUnloadCase();
        int loads = 0;
        int unloads = 0;
        while (unloads < 101) {
            int type = next("racing loads and unloads").type();
            if (type < 0) break;
            if (type == CASE_LOADED) ++loads;
            if (type == CASE_UNLOADED) ++unloads;
        }
        TestHost.equal(100, loads, "every racing load reported");
        TestHost.equal(101, unloads, "every racing unload reported");
        sMessages.clear();

        // Pause, resume and teardown while loads run.
        for (int round = 0; round < 50; ++round) {
            LMVContent.nativeLoadCase(registering, 720, 1280);
            LMVEngine.nativeOnPause();
            LMVEngine.nativeOnResume();
            LMVContent.nativeLoadCase(registering, 720, 1280);
            LMVEngine.nativeDestroyEngine();
            typesUntil(CONTROLLER_DESTROYED, "destroy during loads, round " + round);
        }
        sMessages.clear();

        // Teardown, then a load starts a main application again by itself.
        LMVEngine.nativeDestroyEngine();
        List<Integer> teardown = typesUntil(CONTROLLER_DESTROYED, "destroy");
        TestHost.equal(CONTROLLER_DESTROYED, teardown.get(teardown.size() - 1), "destroy reported");
        TestHost.check(!LMVEngine.nativeIsAppControllerInterrupt(), "a fresh controller is not interrupted");
        LMVContent.nativeLoadCase(empty, 720, 1280);
        expect(ENGINE_STARTED, "load after destroy");
        expectFailedLoad("load after destroy");
        LMVEngine.nativeDestroyEngine();
        typesUntil(CONTROLLER_DESTROYED, "second destroy");

        // The renderer's teardown ends the handshake: guarded natives refuse again.
        renderer.nativeContextDestroy();
        TestHost.check(!LMVEngine.nativeCreateApp(720, 1280, 1080, 1920, 1f), "create refused after teardown");
        expectQuiet("after teardown");
        TestHost.finish();
    }
}

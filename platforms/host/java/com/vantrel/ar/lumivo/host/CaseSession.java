package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.engine.LMVContent;
import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.message.LMVMessage;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * The engine side of an application's life, as an activity drives it once the renderer's context
 * exists: version handshake, main application start, one case loaded and later unloaded, teardown.
 * Every bridge message from the engine is printed as it arrives and kept for the summary; the
 * steps wait for the message that tells them the engine is done.
 */
public final class CaseSession {
    static final int ENGINE_STARTED = 6;
    static final int CONTROLLER_DESTROYED = 7;
    static final int CASE_LOADED = 8;
    static final int CASE_UNLOADED = 9;
    static final int SCRIPT_TEXT_RUN = 12;
    static final int FILTER_LIST = 50;

    private static final long WAIT_SECONDS = 60;

    /** One bridge message from the engine. */
    record Message(int type, HashMap<String, Object> payload) {
        @Override
        public String toString() {
            return type + " " + payload;
        }
    }

    private final LinkedBlockingQueue<Message> mPending = new LinkedBlockingQueue<>();
    private final List<Message> mReceived = new ArrayList<>();
    private final LMVMessage mMessage = new LMVMessage((type, msgId, payload, responseId) -> {
        Message message = new Message(type, payload);
        System.out.println("  bridge message " + message);
        mPending.add(message);
    });
    private final LMVDataInteraction mInteraction = new LMVDataInteraction(new Preferences());

    /** What the application keeps for the engine between runs; here in memory. */
    private static final class Preferences implements LMVDataInteraction.Handler {
        private final Map<String, String> mValues = new ConcurrentHashMap<>();

        @Override
        public void setValue(int type, String key, String value) {
            mValues.put(type + "/" + key, value);
        }

        @Override
        public String getValue(int type, String key) {
            return mValues.getOrDefault(type + "/" + key, "");
        }
    }

    /** Hands the Java side to the engine and starts the main application; false on failure. */
    public boolean start(int width, int height) throws InterruptedException {
        mMessage.setup();
        mInteraction.setup();
        if (!LMVEngine.nativeSetup(LMVEngine.VERSION)) {
            System.err.println("the engine refused version " + LMVEngine.VERSION);
            return false;
        }
        System.out.println("starting the main application (" + width + "x" + height + ")");
        if (!LMVEngine.nativeCreateApp(width, height, width, height, 1f)) {
            System.err.println("the engine did not start its main application");
            return false;
        }
        return await(ENGINE_STARTED) != null;
    }

    /**
     * Runs an application script through the renderer, as an app does before it loads content
     * (which also makes the engine's effect filters available by class name); waits until it ran.
     */
    boolean runScript(String script) throws InterruptedException {
        LMVRenderer.nativeRunLuaScriptStr(script);
        return await(SCRIPT_TEXT_RUN) != null;
    }

    /**
     * Loads the case and waits for its outcome; the names of the filters it wired (message 50,
     * which follows a successful load), or null when it did not load.
     */
    public List<String> loadCase(String path, int width, int height) throws InterruptedException {
        System.out.println("loading the case " + path);
        LMVContent.nativeLoadCase(path, width, height);
        Message loaded = await(CASE_LOADED);
        boolean succeeded = loaded != null && Integer.valueOf(1).equals(loaded.payload().get("succeeded"));
        Message filters = succeeded ? await(FILTER_LIST) : null;
        if (filters == null) {
            System.out.println("the case did not load (see the engine's log above)");
            return null;
        }
        List<String> names = new ArrayList<>();
        if (filters.payload().get("filter_name_list") instanceof List<?> list) {
            for (Object name : list) names.add(String.valueOf(name));
        }
        System.out.println("case loaded, filters " + names);
        return names;
    }

    public void unloadCase() throws InterruptedException {
        System.out.println("unloading the case");
        LMVContent.nativeUnloadCase();
        await(CASE_UNLOADED);
    }

    public void destroy() throws InterruptedException {
        System.out.println("destroying the engine");
        LMVEngine.nativeDestroyEngine();
        await(CONTROLLER_DESTROYED);
        mMessage.finish();
    }

    /** Every message received so far, in order. */
    List<Message> received() {
        drain();
        return mReceived;
    }

    private Message await(int type) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS);
        while (true) {
            long left = deadline - System.nanoTime();
            Message message = left > 0 ? mPending.poll(left, TimeUnit.NANOSECONDS) : null;
            if (message == null) {
                System.err.println("no bridge message " + type + " within " + WAIT_SECONDS + " s");
                return null;
            }
            mReceived.add(message);
            if (message.type() == type) return message;
        }
    }

    private void drain() {
        for (Message message; (message = mPending.poll()) != null;) mReceived.add(message);
    }
}

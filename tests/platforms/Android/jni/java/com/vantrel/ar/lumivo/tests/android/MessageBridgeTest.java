package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.message.LMVMessage;
import com.vantrel.ar.lumivo.representation.Matrixf4x4;
import com.vantrel.ar.lumivo.representation.Vector3f;
import com.vantrel.ar.lumivo.representation.Vector4f;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * Messages both ways through an engine-side echo handler, value conversion of every kind, and the
 * platform ports: preferences and frame reports through LMVDataInteraction, runnables on the GL
 * workers.
 */
public class MessageBridgeTest {
    private static final int ECHO = 7001;

    /** A vector whose array is too short: its entry must be dropped, not read past the end. */
    static class ShortVector extends Vector3f {
        ShortVector() {
            super(1, 2, 3);
        }

        @Override
        public float[] toArray() {
            return new float[] {1};
        }
    }

    /** A vector whose array cannot be read: its entry is dropped and the conversion goes on. */
    static class ThrowingVector extends Vector3f {
        ThrowingVector() {
            super(1, 2, 3);
        }

        @Override
        public float[] toArray() {
            throw new IllegalStateException("no array");
        }
    }

    static final LinkedBlockingQueue<Object[]> sReceived = new LinkedBlockingQueue<>();

    static HashMap<String, Object> echo(HashMap<String, Object> payload) throws InterruptedException {
        sReceived.clear();
        LMVMessage.sendMessageToEngine(ECHO, 1, payload, -1);
        Object[] got = sReceived.poll(10, TimeUnit.SECONDS);
        TestHost.check(got != null, "echo arrived");
        if (got == null) return new HashMap<>();
        TestHost.equal(ECHO + 1, got[0], "echo type");
        TestHost.check(!"main".equals(got[3]), "delivered on an engine thread, not the caller's");
        @SuppressWarnings("unchecked")
        HashMap<String, Object> map = (HashMap<String, Object>) got[1];
        return map;
    }

    public static void main(String[] args) throws Exception {
        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        TestHost.installEcho(ECHO);
        LMVMessage message = new LMVMessage((type, msgId, payload, responseId) ->
                sReceived.add(new Object[] {type, payload, responseId, Thread.currentThread().getName()}));

        // Lost before setup.
        LMVMessage.sendMessageToEngine(ECHO, 1, new HashMap<>(), -1);
        TestHost.check(sReceived.isEmpty(), "nothing delivered before LMVMessage.nativeSetup");
        message.setup();

        HashMap<String, Object> nested = new HashMap<>();
        nested.put("n", 5);
        ArrayList<Object> ints = new ArrayList<>(Arrays.asList(1, 2, 3));
        ArrayList<Object> strings = new ArrayList<>(Arrays.asList("a", "\u00e9\ud83d\ude00"));
        ArrayList<Object> maps = new ArrayList<>();
        maps.add(nested);
        ArrayList<Object> vectors = new ArrayList<>();
        vectors.add(new Vector3f(1, 2, 3));
        Matrixf4x4 matrix = new Matrixf4x4();
        float[] elements = new float[16];
        for (int i = 0; i < 16; ++i) elements[i] = i;
        matrix.setMatrix(elements);

        HashMap<String, Object> payload = new HashMap<>();
        payload.put("int", 3);
        payload.put("float", 1.5f);
        payload.put("string", "h\u00e9llo \ud83d\ude00");
        payload.put("map", nested);
        payload.put("ints", ints);
        payload.put("strings", strings);
        payload.put("maps", maps);
        payload.put("vectors", vectors);
        payload.put("empty", new ArrayList<>());
        payload.put("vec3", new Vector3f(1, 2, 3));
        payload.put("vec4", new Vector4f(1, 2, 3, 4));
        payload.put("mat", matrix);
        payload.put("double", 2.5);
        payload.put("long", 7L);
        payload.put("bool", true);
        payload.put("short", new ShortVector());
        payload.put("throws", new ThrowingVector());
        payload.put("throwing", new ArrayList<>(Arrays.asList(new Vector3f(4, 5, 6), new ThrowingVector())));
        payload.put("mixed", new ArrayList<>(Arrays.asList(1, "x", 2, null, 3.0f, 4)));

        HashMap<String, Object> back = echo(payload);
        TestHost.equal(3, back.get("int"), "int");
        TestHost.equal(1.5f, back.get("float"), "float");
        TestHost.equal("h\u00e9llo \ud83d\ude00", back.get("string"), "string with a 4-byte sequence");
        TestHost.equal(nested, back.get("map"), "nested map");
        TestHost.equal(ints, back.get("ints"), "list of ints");
        TestHost.equal(strings, back.get("strings"), "list of strings");
        TestHost.equal(maps, back.get("maps"), "list of maps");
        TestHost.equal(new ArrayList<>(), back.get("empty"), "empty list");
        TestHost.equal(new ArrayList<>(Arrays.asList(1, 2, 4)), back.get("mixed"), "mixed list keeps the ints");
        Object v3 = back.get("vec3");
        TestHost.check(v3 instanceof Vector3f && Arrays.equals(((Vector3f) v3).toArray(), new float[] {1, 2, 3}),
                "vec3 " + v3);
        Object vs = ((ArrayList<?>) back.getOrDefault("vectors", new ArrayList<>())).get(0);
        TestHost.check(vs instanceof Vector3f && Arrays.equals(((Vector3f) vs).toArray(), new float[] {1, 2, 3}),
                "list of vec3 " + vs);
        Object v4 = back.get("vec4");
        TestHost.check(v4 instanceof Vector4f && Arrays.equals(((Vector4f) v4).toArray(), new float[] {1, 2, 3, 4}),
                "vec4 " + v4);
        Object m = back.get("mat");
        TestHost.check(m instanceof Matrixf4x4 && Arrays.equals(((Matrixf4x4) m).getMatrix(), elements),
                "matrix keeps its column order");
        Object kept = ((ArrayList<?>) back.getOrDefault("throwing", new ArrayList<>())).size();
        TestHost.equal(1, kept, "list keeps the readable vector of a list with a throwing one");
        for (String dropped : new String[] {"double", "long", "bool", "short", "throws"}) {
            TestHost.check(!back.containsKey(dropped), dropped + " dropped");
        }

        TestHost.equal(new HashMap<>(), echo(null), "null payload dispatches an empty map");

        // Message ids cycle through 10000 values.
        int first = LMVMessage.getMessageID();
        for (int i = 0; i < 9999; ++i) LMVMessage.getMessageID();
        TestHost.equal(first, LMVMessage.getMessageID(), "message id after 10000 calls");

        // Platform ports before LMVDataInteraction is set up: neutral results.
        TestHost.equal("", TestHost.getPreference(0, "k"), "preference before setup");
        TestHost.check(TestHost.updateWebViewFrame(1, 2), "web view frame before setup");

        ConcurrentHashMap<String, String> store = new ConcurrentHashMap<>();
        LMVDataInteraction interaction = new LMVDataInteraction(new LMVDataInteraction.Handler() {
            public void setValue(int type, String key, String value) {
                store.put(type + "/" + key, value);
            }

            public String getValue(int type, String key) {
                return store.get(type + "/" + key);
            }

            public boolean updateWebViewFrame(int texture, int frame) {
                return texture == frame;
            }
        });
        interaction.setup();
        TestHost.setPreference(2, "volume", "0.5 \ud83d\ude00");
        TestHost.equal("0.5 \ud83d\ude00", store.get("2/volume"), "preference reached Java");
        TestHost.equal("0.5 \ud83d\ude00", TestHost.getPreference(2, "volume"), "preference read back");
        TestHost.equal("", TestHost.getPreference(2, "missing"), "a null from Java reads as empty");
        for (int i = 0; i < 100; ++i) TestHost.updateWebViewFrame(3, 3);

        TestHost.equal(3, TestHost.runOnGlThreads(), "runnables ran on the render and the IO worker");

        message.finish();
        sReceived.clear();
        LMVMessage.sendMessageToEngine(ECHO, 1, new HashMap<>(), -1);
        TestHost.check(sReceived.isEmpty(), "nothing delivered after nativeFinalize");
        TestHost.finish();
    }
}

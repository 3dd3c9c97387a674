package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.LMVContent;
import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.engine.LMVScriptEnvironment;
import com.vantrel.ar.lumivo.core.message.LMVMessage;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.SyntheticFace;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/**
 * What Java feeds the engine through LMVDataInteraction and LMVScriptEnvironment: mock face records
 * and their addresses, the landmark store, touches and gestures reaching a case, the shared maps
 * and the mask texture.
 */
public class DataInteractionTest {
    private static final int CASE_LOADED = 8;
    private static final int SCRIPT_TO_PLATFORM = 1901;

    record Message(int type, HashMap<String, Object> payload) {}

    static final LinkedBlockingQueue<Message> sMessages = new LinkedBlockingQueue<>();

    /** The next message of that type; others before it are dropped. */
    static HashMap<String, Object> expect(int type, String what) throws InterruptedException {
        while (true) {
            Message message = sMessages.poll(50, TimeUnit.SECONDS);
            if (message == null) {
                TestHost.check(false, what + ": message " + type + " arrived");
                return new HashMap<>();
            }
            if (message.type() == type) return message.payload();
        }
    }

    static String face(float... points) {
        return "type 10 720x1280 int60 1 status 200 faces 1:" + points(points) + ";";
    }

    static String points(float... values) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i + 1 < values.length; i += 2) text.append(" (").append(values[i]).append(",").append(values[i + 1]).append(",0)");
        return text.toString();
    }

    static void mockRecords() {
        long made = LMVDataInteraction.nativeMockFaceAlgoHandle(0, new float[] {0.1f, 0.2f, 0.3f, 0.4f});
        TestHost.check(made != 0, "mock record made");
        TestHost.equal(face(0.1f, 0.2f, 0.3f, 0.4f), DataProbe.record(made), "mock record");
        // Given back, the record is rewritten in place; an unpaired last value gives no point.
        TestHost.equal(made, LMVDataInteraction.nativeMockFaceAlgoHandle(made, new float[] {0.5f, 0.6f, 0.7f}),
                "address reused");
        TestHost.equal(face(0.5f, 0.6f), DataProbe.record(made), "three values: one point");
        for (float[] none : new float[][] {new float[0], null}) {
            LMVDataInteraction.nativeMockFaceAlgoHandle(made, none);
            TestHost.equal(face(), DataProbe.record(made), "no values: an empty face");
        }
        TestHost.equal(0L, LMVDataInteraction.nativeMockFaceAlgoHandle(12345, new float[] {1f, 2f}),
                "an address that is no mock record is refused");
        EngineContentTest.expectLogged(TestHost.takeLog(), "refused mock", "12345 is not a mock face record");
        LMVDataInteraction.nativeDestoryMockFaceAlgoHandle(made);
    }

    /**
     * The synthetic face's head pose given to a mock record: face id 1 and the nose tip where the
     * default camera (eye 1536 on +z, 56.144978 degrees high) sees it; a rewrite of the points
     * drops them again.
     */
    static void mockPoses() {
        long made = LMVDataInteraction.nativeMockFaceAlgoHandle(0, new float[] {0.1f, 0.2f});
        TestHost.equal("ids poses 0", DataProbe.facePoses(made), "points alone: no id, no pose");
        TestHost.check(SyntheticFace.nativePoseMockFace(made, 360, 640, 0), "pose given");
        // Frame 0's nose tip is at (180, 307.2) of 360 x 640: centred, 0.04 of the half height up.
        TestHost.equal("ids 1 poses 1 t (0.0,32.8,0.0)", DataProbe.facePoses(made), "id and pose");
        TestHost.equal(face(0.1f, 0.2f), DataProbe.record(made), "the points stay");
        TestHost.check(SyntheticFace.nativePoseMockFace(made, 360, 640, 5), "a later frame's pose");
        TestHost.equal("ids 1 poses 1 t (38.4,7.2,0.0)", DataProbe.facePoses(made), "the pose follows the drift");
        LMVDataInteraction.nativeMockFaceAlgoHandle(made, new float[] {0.5f, 0.6f});
        TestHost.equal("ids poses 0", DataProbe.facePoses(made), "rewritten points come alone");
        TestHost.check(!SyntheticFace.nativePoseMockFace(12345, 360, 640, 0), "no pose for an unknown record");
        EngineContentTest.expectLogged(TestHost.takeLog(), "refused pose", "12345 is not a mock face record, no pose");
        TestHost.check(!SyntheticFace.nativePoseMockFace(made, 0, 640, 0), "no pose for an empty frame");
        LMVDataInteraction.nativeDestoryMockFaceAlgoHandle(made);
    }

    static void landmarkStore() {
        float[] points = new float[190 * 2];
        for (int i = 0; i < points.length; ++i) points[i] = i / 400f;
        long record = LMVDataInteraction.nativeMockFaceAlgoHandle(0, points);
        String full = "faces 1 points 190 frame 720x1280";
        LMVDataInteraction.nativeSetFaceLandMark(record, 1);
        TestHost.equal(full, DataProbe.landmarkStore(), "190 points stored");
        LMVDataInteraction.nativeSetFaceLandMark(0, 0);
        TestHost.equal("empty", DataProbe.landmarkStore(), "0 clears the store");

        LMVDataInteraction.nativeSetFaceLandMark(record, 1);
        LMVDataInteraction.nativeSetFaceLandMark(777, 0);
        TestHost.equal(full, DataProbe.landmarkStore(), "an unknown address changes nothing");
        EngineContentTest.expectLogged(TestHost.takeLog(), "unknown address", "unknown algorithm handle address 777");
        LMVDataInteraction.nativeSetFaceLandMark(DataProbe.libraryRecord(5), 0);
        TestHost.equal(full, DataProbe.landmarkStore(), "a record of another kind changes nothing");
        EngineContentTest.expectLogged(TestHost.takeLog(), "other kind", "record of type 5 is no face record");
        long face = DataProbe.libraryRecord(10);
        LMVDataInteraction.nativeSetFaceLandMark(face, 0);
        TestHost.equal("faces 1 points 3 frame 320x240", DataProbe.landmarkStore(), "the library's face record stored");
        LMVDataInteraction.nativeDestoryMockFaceAlgoHandle(face);
        EngineContentTest.expectLogged(TestHost.takeLog(), "library record not freed", "is not a mock face record");
        LMVDataInteraction.nativeSetFaceLandMark(face, 0);
        TestHost.equal("faces 1 points 3 frame 320x240", DataProbe.landmarkStore(), "the library's record still known");

        LMVDataInteraction.nativeSetFaceLandMark(record, 1);
        LMVDataInteraction.nativeDestoryMockFaceAlgoHandle(record);
        LMVDataInteraction.nativeSetFaceLandMark(record, 0);
        TestHost.equal(full, DataProbe.landmarkStore(), "a destroyed address changes nothing");
        LMVDataInteraction.nativeDestoryMockFaceAlgoHandle(record);
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "destroyed address", "nativeSetFaceLandMark: unknown algorithm handle address");
        EngineContentTest.expectLogged(log, "destroyed twice", "is not a mock face record, nothing freed");
        LMVDataInteraction.nativeSetFaceLandMark(0, 0);
    }

    static void touches() throws InterruptedException {
        String[] names = {"touch_begin", "touch_move", "touch_end", "touch_cancel"};
        for (int phase = 0; phase < names.length; ++phase) {
            LMVDataInteraction.onTouchUpdateNative(3, 10f + phase, 20f, 1f, 2f, 99L, phase, 0.5f);
            HashMap<String, Object> touch = expect(SCRIPT_TO_PLATFORM, "touch phase " + phase);
            TestHost.equal(names[phase], touch.get("phase"), "phase " + phase + " name in the handler");
            TestHost.equal(10f + phase, touch.get("x"), "touch x");
            TestHost.equal(3f, touch.get("id"), "touch id");
        }
    }

    static void gestures() {
        TestHost.check(DataProbe.recordGestures(), "gesture recorder installed");
        LMVDataInteraction.onGestureUpdateNative(3, 1000L, 1, 10f, 20f, 0.25f, 0.5f, -1, 7f, 8f, 9f, 6f, 2, 45f, true);
        LMVDataInteraction.onGestureUpdateNative(8, 2000L, 1, 0f, 0f, 1f, 2f, 2, 10f, 20f, 3f, 4f, 1, 30f, false);
        TestHost.equal("gesture_swipe time 1000 fingers 1 [1 10 20 0.25 0.5] pos 10 20 swipe swipe_up angle 0 flag 1;"
                        + "gesture_two_finger_rotate time 2000 fingers 2 [1 0 0 1 2] [2 10 20 3 4] pos 5 10"
                        + " swipe swipe_none angle 30 flag 0;",
                DataProbe.takeGestures(), "gesture fields");
    }

    static void environment() {
        HashMap<String, Object> values = new HashMap<>(Map.of("a", 1, "s", "text"));
        LMVScriptEnvironment.nativeSetSharedEnvironment(values);
        TestHost.equal(values, LMVScriptEnvironment.nativeGetSharedEnvironment(), "environment replaced by the map");
        DataProbe.putScriptNumber("kept", 42);
        LMVScriptEnvironment.nativeSetSharedEnvironment(new HashMap<>());
        TestHost.equal(new HashMap<String, Object>(), LMVScriptEnvironment.nativeGetSharedEnvironment(),
                "an empty map empties the environment");
        TestHost.equal(42, DataProbe.environmentInt("kept"), "a script's whole number stays");
        LMVScriptEnvironment.nativeSetDataPip(new HashMap<>(Map.of("p", 1, "q", 2f)));
        TestHost.equal(2, DataProbe.dataPipeSize(), "data pipe filled");
        LMVScriptEnvironment.nativeSetDataPip(new HashMap<>());
        TestHost.equal(0, DataProbe.dataPipeSize(), "data pipe emptied");
    }

    static void mask(LMVDataInteraction interaction) {
        interaction.mMaskBuffer = ByteBuffer.allocateDirect(16 * 8);
        interaction.nativeUpdateAlgoDataToNode(16, 8);
        int first = DataProbe.maskTextureId();
        TestHost.check(first > 0, "mask texture made: " + first);
        interaction.nativeUpdateAlgoDataToNode(16, 8);
        TestHost.equal(first, DataProbe.maskTextureId(), "same size keeps the texture");
        interaction.mMaskBuffer = ByteBuffer.allocateDirect(8 * 8);
        interaction.nativeUpdateAlgoDataToNode(8, 8);
        int second = DataProbe.maskTextureId();
        TestHost.check(second > 0 && second != first, "new size replaces the texture: " + second);
        TestHost.takeLog();

        record Bad(ByteBuffer buffer, int width, int height, String logged) {}
        Bad[] bad = {
            new Bad(null, 4, 4, "no mask buffer"),
            new Bad(ByteBuffer.allocate(16), 4, 4, "mask buffer not direct"),
            new Bad(ByteBuffer.allocateDirect(15), 4, 4, "mask buffer of 15 bytes below 4x4"),
            new Bad(ByteBuffer.allocateDirect(16), 0, 4, "mask size 0x4"),
            new Bad(ByteBuffer.allocateDirect(16), 4, -4, "mask size 4x-4"),
        };
        for (Bad entry : bad) {
            interaction.mMaskBuffer = entry.buffer();
            interaction.nativeUpdateAlgoDataToNode(entry.width(), entry.height());
            TestHost.equal(second, DataProbe.maskTextureId(), entry.logged() + ": texture unchanged");
            EngineContentTest.expectLogged(TestHost.takeLog(), entry.logged(), "nativeUpdateAlgoDataToNode", entry.logged());
        }
    }

    public static void main(String[] args) throws Exception {
        EngineContentTest.startWatchdog();
        Path root = Files.createTempDirectory("data-interaction");
        String touching = EngineContentTest.makeCase(root, "touching",
                "local controller = ae.ARApplicationController:shared_instance()\n"
                        + "local app = controller:add_application_with_name(\"touching\")\n"
                        + "app:set_touch_handler(function(e)\n"
                        + "    controller:send_message_to_native({phase = e.phase, x = e.x, id = e.touch_id})\n"
                        + "end)\n").toString();
        LMVMessage message = new LMVMessage((type, msgId, payload, responseId) -> sMessages.add(new Message(type, payload)));
        message.setup();
        TestHost.captureLog();
        LMVDataInteraction interaction = new LMVDataInteraction(new LMVDataInteraction.Handler() {
            public void setValue(int type, String key, String value) {}

            public String getValue(int type, String key) {
                return "";
            }
        });
        interaction.setup();

        // Before the handshake the guarded natives refuse; the mock is not guarded.
        LMVDataInteraction.nativeSetFaceLandMark(0, 0);
        EngineContentTest.expectLogged(TestHost.takeLog(), "guard", "(ar_data_interaction_natives:",
                "the jar and so version is not identical");
        mockRecords();

        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        LMVRenderer renderer = new LMVRenderer();
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        // The renderer has loaded the host's natives, the synthetic face among them.
        mockPoses();
        interaction.mMaskBuffer = ByteBuffer.allocateDirect(16);
        interaction.nativeUpdateAlgoDataToNode(4, 4);
        TestHost.equal(-1, DataProbe.maskTextureId(), "no mask texture without an application");

        TestHost.check(LMVEngine.nativeCreateApp(720, 1280, 720, 1280, 1f), "create");
        landmarkStore();
        LMVContent.nativeLoadCase(touching, 720, 1280);
        TestHost.equal(1, expect(CASE_LOADED, "case with a touch handler").get("succeeded"), "case loaded");
        touches();
        gestures();
        environment();
        mask(interaction);

        LMVContent.nativeUnloadCase();
        LMVEngine.nativeDestroyEngine();
        renderer.nativeContextDestroy();
        TestHost.finish();
    }
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine.LMVContent;
import com.vantrel.ar.lumivo.core.engine.LMVEngine;
import com.vantrel.ar.lumivo.core.engine3d.LMVCamera;
import com.vantrel.ar.lumivo.core.engine3d.LMVEngine3D;
import com.vantrel.ar.lumivo.core.engine3d.LMVNode;
import com.vantrel.ar.lumivo.core.engine3d.LMVNumber;
import com.vantrel.ar.lumivo.core.engine3d.LMVScene;
import com.vantrel.ar.lumivo.core.message.LMVMessage;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.representation.Matrixf4x4;
import com.vantrel.ar.lumivo.representation.Vector3f;
import com.vantrel.ar.lumivo.representation.Vector4f;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.function.Supplier;

/**
 * The engine3d natives as an application calls them, on the render thread, over a case whose scene
 * holds a camera and a cube: the neutral results of -1 handles, lookups, properties, the rotation
 * between vectors, uniforms by value class, blend shapes, and what happens to handles the engine
 * no longer (or never) knew, to short arrays and to null strings.
 */
public class Engine3DNativesTest {
    private static final int ENGINE_STARTED = 6;
    private static final int CASE_LOADED = 8;
    private static final int CASE_UNLOADED = 9;
    private static final int FILTER_NAMES = 50;

    private static final String SCENE = "{\"name\": \"probe\", \"showImmediately\": 1, \"nodeList\": ["
            + "{\"type\": \"camera\", \"name\": \"camera\", \"cameraNodeSuppl\": {\"fov\": 60, \"zNear\": 10,"
            + " \"zFar\": 5000, \"cameraDefaultLookAt\": {\"eyePos\": \"0, 600, 800\", \"centerPos\": \"0, 0, 0\","
            + " \"upDirection\": \"0, 1, 0\"}}},"
            + "{\"type\": \"cube\", \"name\": \"poster\", \"position\": \"-150, 0, 0\", \"scale\": \"100, 100, 100\"}"
            + "]}";
    private static final String CONFIG = "{\"compatibleVersion\": \"2.0.0\", \"commonShaderList\": ["
            + "{\"name\": \"planeShader\", \"shader\": {\"shaderName\": \"plane-gles\"}}], \"podShaderConfig\": {}}";
    private static final String SCRIPT = "local app = ae.ARApplicationController:shared_instance():add_application_with_name(\"probe\")\n"
            + "app:add_scene_from_json(\"scene.json\", \"probe\")\n"
            + "app:active_scene_by_name(\"probe\")\n"
            // The engine stage brings up the 3D engine, whose shader database names the uniforms.
            + "local fm = ae.FilterManager:get_instance()\n"
            + "local engine = fm:create_filter(\"EngineFilter\", \"globalEngineFilter\", true)\n"
            + "fm:connect_filter_to_camera(engine)\n"
            + "fm:connect_filter_to_output(engine)\n";

    /** A native call and the neutral result it must give for the handle -1. */
    record NoObject(String what, Supplier<Object> call, Object expected) {}

    /** The next message of that type; scene-load progress and the like in between are passed over. */
    static EngineContentTest.Message awaitMessage(int type, String what) throws InterruptedException {
        while (true) {
            EngineContentTest.Message message = EngineContentTest.next(what);
            if (message.type() == type || message.type() < 0) {
                TestHost.equal(type, message.type(), what + ": message type");
                return message;
            }
        }
    }

    static long sScene;
    static long sRoot;
    static long sPoster;
    static long sCamera;

    static void equalFloats(float[] expected, float[] actual, float tolerance, String what) {
        boolean same = actual != null && actual.length == expected.length;
        for (int i = 0; same && i < expected.length; ++i) same = Math.abs(expected[i] - actual[i]) <= tolerance;
        TestHost.check(same, what + ": expected " + Arrays.toString(expected) + " got " + Arrays.toString(actual));
    }

    static void neutralForNoObject() {
        NoObject[] cases = {
            new NoObject("nativeGetFieldOfView", () -> LMVCamera.nativeGetFieldOfView(-1), -1.0f),
            new NoObject("nativeGetZNear", () -> LMVCamera.nativeGetZNear(-1), -1.0f),
            new NoObject("nativeGetZFar", () -> LMVCamera.nativeGetZFar(-1), -1.0f),
            new NoObject("nativeGetViewMatrix", () -> LMVCamera.nativeGetViewMatrix(-1), null),
            new NoObject("nativeGetName", () -> LMVNode.nativeGetName(-1), null),
            new NoObject("nativeGetTransform", () -> LMVNode.nativeGetTransform(-1), null),
            new NoObject("nativeGetWorldTransform", () -> LMVNode.nativeGetWorldTransform(-1), null),
            new NoObject("nativeInitialTransform", () -> LMVNode.nativeInitialTransform(-1), null),
            new NoObject("nativeGetPosition", () -> LMVNode.nativeGetPosition(-1), null),
            new NoObject("nativeGetWorldPosition", () -> LMVNode.nativeGetWorldPosition(-1), null),
            new NoObject("nativeGetRotation", () -> LMVNode.nativeGetRotation(-1), null),
            new NoObject("nativeGetEulerAngles", () -> LMVNode.nativeGetEulerAngles(-1), null),
            new NoObject("nativeGetRotateWorldAxis", () -> LMVNode.nativeGetRotateWorldAxis(-1), null),
            new NoObject("nativeGetScale", () -> LMVNode.nativeGetScale(-1), null),
            new NoObject("nativeGetParentNodePtr", () -> LMVNode.nativeGetParentNodePtr(-1), -1L),
            new NoObject("nativeGetChildNodeByName", () -> LMVNode.nativeGetChildNodeByName(-1, "poster"), -1L),
            new NoObject("nativeGetRootNode", () -> LMVScene.nativeGetRootNode(-1), -1L),
            new NoObject("scene nativeGetName", () -> LMVScene.nativeGetName(-1), null),
            new NoObject("nativeGetNodeByName", () -> LMVScene.nativeGetNodeByName(-1, "poster"), -1L),
            new NoObject("nativeGetActiveCamera", () -> LMVScene.nativeGetActiveCamera(-1), -1L),
            new NoObject("nativeGetNodeName", () -> LMVScene.nativeGetNodeName(-1), null),
        };
        for (NoObject c : cases) TestHost.equal(c.expected(), c.call().get(), c.what() + "(-1)");
        // Setters with -1 change nothing and say nothing: -1 is passed on purpose.
        LMVCamera.nativeSetViewMatrix(-1, new float[16]);
        LMVCamera.nativeSetFieldOfView(-1, 1f);
        LMVNode.nativeSetName(-1, "x");
        LMVNode.nativeSetPosition(-1, new float[3]);
        LMVNode.nativeSetWorldTransForm(-1, new float[16]);
        LMVNode.nativeUpdateUniform(-1, "u_time", 2);
        LMVScene.nativeRelocate(-1);
        LMVScene.nativeSetVisible(-1, true);
        String log = TestHost.takeLog();
        TestHost.check(!log.contains("handle -1"), "-1 handles logged nothing:\n" + log);
    }

    static void rotations() {
        record Rotation(float[] from, float[] to, float[] expected) {}
        Rotation[] cases = {
            new Rotation(new float[] {1, 0, 0}, new float[] {0, 1, 0}, new float[] {0, 0, 0.70710677f, 0.70710677f}),
            new Rotation(new float[] {1, 0, 0}, new float[] {1, 0, 0}, new float[] {0, 0, 0, 1}),
            new Rotation(new float[] {0, 0, 1}, new float[] {0, 0, -1}, new float[] {0, -1, 0, -4.371139e-08f}),
        };
        for (Rotation r : cases) {
            float[] q = LMVNumber.nativeRotationBetweenVector(r.from()[0], r.from()[1], r.from()[2], r.to()[0], r.to()[1],
                    r.to()[2]);
            equalFloats(r.expected(), q, 0f, "rotation from " + Arrays.toString(r.from()) + " to " + Arrays.toString(r.to()));
        }
    }

    static void lookupsAndProperties() {
        sScene = LMVEngine3D.nativeGetCurrentScene();
        TestHost.check(sScene != -1 && sScene != 0, "a current scene");
        TestHost.equal("probe", LMVScene.nativeGetName(sScene), "scene name");
        sRoot = LMVScene.nativeGetRootNode(sScene);
        sPoster = LMVScene.nativeGetNodeByName(sScene, "poster");
        TestHost.check(sRoot != 0 && sRoot != -1 && sPoster != 0 && sPoster != -1, "root and poster found");
        TestHost.equal(0L, LMVScene.nativeGetNodeByName(sScene, "nobody"), "an unknown name is 0");
        TestHost.equal(sRoot, LMVNode.nativeGetParentNodePtr(sPoster), "poster's parent");
        TestHost.equal(sPoster, LMVNode.nativeGetChildNodeByName(sRoot, "poster"), "root's child");
        TestHost.equal("poster", LMVScene.nativeGetNodeName(sPoster), "node name");
        sCamera = LMVScene.nativeGetActiveCamera(sScene);
        TestHost.check(sCamera != 0 && sCamera != -1, "an active camera");
        TestHost.equal(sCamera, LMVCamera.nativeCheckSceneCameraValid(), "the checked camera is the active one");
        TestHost.equal(60f, LMVCamera.nativeGetFieldOfView(sCamera), "field of view");
        TestHost.equal("camera", LMVNode.nativeGetName(sCamera), "a camera passes as a node");

        LMVNode.nativeSetPosition(sPoster, new float[] {1, 2, 3});
        equalFloats(new float[] {1, 2, 3}, LMVNode.nativeGetPosition(sPoster), 1e-5f, "position");
        LMVNode.nativeSetEulerAngles(sPoster, new float[] {0, 0.5f, 0});
        equalFloats(new float[] {0, 0.5f, 0}, LMVNode.nativeGetEulerAngles(sPoster), 1e-5f, "Euler angles");
        LMVNode.nativeSetName(sPoster, "renamed");
        TestHost.equal("renamed", LMVNode.nativeGetName(sPoster), "renamed");
        LMVNode.nativeSetName(sPoster, "poster");
        TestHost.takeLog();
    }

    static void uniforms() {
        record Uniform(String name, Object value, int floats, float[] expected) {}
        Matrixf4x4 matrix = new Matrixf4x4();
        float[] translation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
        matrix.setMatrix(translation);
        Uniform[] cases = {
            new Uniform("u_time", Integer.valueOf(2), 4, new float[] {2, 2, 2, 2}),
            new Uniform("u_time", Float.valueOf(0.5f), 4, new float[] {0.5f, 0.5f, 0.5f, 0.5f}),
            new Uniform("u_time", new Vector4f(1, 2, 3, 4), 4, new float[] {1, 2, 3, 4}),
            // Classes the native does not take leave the value as it was.
            new Uniform("u_time", new Vector3f(9, 9, 9), 4, new float[] {1, 2, 3, 4}),
            new Uniform("u_time", "9", 4, new float[] {1, 2, 3, 4}),
            new Uniform("u_projmtx", matrix, 16, translation),
        };
        for (Uniform u : cases) {
            LMVNode.nativeUpdateUniform(sPoster, u.name(), u.value());
            equalFloats(u.expected(), Engine3DProbe.meshUniform(sPoster, u.name(), u.floats()), 0f,
                    "uniform " + u.name() + " by " + u.value().getClass().getSimpleName());
        }
    }

    /** Handles the engine does not know, of the wrong kind, short arrays and null strings. */
    static void refusedInput() {
        TestHost.equal(-1.0f, LMVCamera.nativeGetFieldOfView(12345), "12345 as a camera");
        TestHost.equal(null, LMVNode.nativeGetTransform(12345), "12345 as a node");
        LMVNode.nativeSetPosition(12345, new float[] {1, 2, 3});
        TestHost.equal(-1.0f, LMVCamera.nativeGetFieldOfView(sScene), "a scene as a camera");
        TestHost.equal(null, LMVScene.nativeGetName(sPoster), "a node as a scene");
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "unknown camera", "nativeGetFieldOfView", "12345", "no live camera");
        EngineContentTest.expectLogged(log, "unknown node", "nativeGetTransform", "12345", "no live node");
        EngineContentTest.expectLogged(log, "unknown node set", "nativeSetPosition", "12345");
        EngineContentTest.expectLogged(log, "scene as camera", "nativeGetFieldOfView", Long.toString(sScene));
        EngineContentTest.expectLogged(log, "node as scene", "nativeGetName", Long.toString(sPoster), "no live scene");

        float[] before = LMVNode.nativeGetPosition(sPoster);
        float[] transform = LMVNode.nativeGetTransform(sPoster);
        float[] view = LMVCamera.nativeGetViewMatrix(sCamera);
        LMVNode.nativeSetPosition(sPoster, new float[] {5, 5});
        LMVNode.nativeSetPosition(sPoster, null);
        LMVNode.nativeSetTransform(sPoster, new float[15]);
        LMVNode.nativeSetRotation(sPoster, new float[3]);
        LMVCamera.nativeSetViewMatrix(sCamera, new float[4]);
        equalFloats(before, LMVNode.nativeGetPosition(sPoster), 0f, "short position changed nothing");
        equalFloats(transform, LMVNode.nativeGetTransform(sPoster), 0f, "short matrix changed nothing");
        equalFloats(view, LMVCamera.nativeGetViewMatrix(sCamera), 0f, "short view changed nothing");
        log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "short position", "nativeSetPosition", "of 2 floats where 3");
        EngineContentTest.expectLogged(log, "null position", "nativeSetPosition", "null array");
        EngineContentTest.expectLogged(log, "short transform", "nativeSetTransform", "of 15 floats where 16");
        EngineContentTest.expectLogged(log, "short rotation", "nativeSetRotation", "of 3 floats where 4");
        EngineContentTest.expectLogged(log, "short view", "nativeSetViewMatrix", "of 4 floats where 16");

        LMVNode.nativeSetName(sPoster, null);
        TestHost.equal("poster", LMVNode.nativeGetName(sPoster), "a null name changed nothing");
        TestHost.equal(-1L, LMVScene.nativeGetNodeByName(sScene, null), "lookup by a null name");
        TestHost.equal(-1L, LMVNode.nativeGetChildNodeByName(sRoot, null), "child by a null name");
        LMVNode.nativeUpdateUniform(sPoster, null, 3);
        equalFloats(new float[] {1, 2, 3, 4}, Engine3DProbe.meshUniform(sPoster, "u_time", 4), 0f,
                "a null uniform name changed nothing");
        log = TestHost.takeLog();
        for (String native_ : new String[] {"nativeSetName", "nativeGetNodeByName", "nativeGetChildNodeByName",
                "nativeUpdateUniform"}) {
            EngineContentTest.expectLogged(log, "null string", native_, "null string");
        }
    }

    static void blendShapes(LMVRenderer renderer) {
        renderer.nativeRunSyncOnRenderContext(() -> {
            TestHost.check(Engine3DProbe.addBlendShapeModel("head"), "a blend-shape model");
            LMVEngine3D.nativeSetBlendShape(new String[] {"a", "a"}, new double[] {0.2, 0.7});
        });
        // The weights were posted behind the job that set them.
        renderer.nativeRunSyncOnRenderContext(() ->
                TestHost.equal("a=0.700000;", Engine3DProbe.pendingMorphWeights("head_RootNode"), "one entry, the later"));
        renderer.nativeRunSyncOnRenderContext(() -> {
            LMVEngine3D.nativeSetBlendShape(new String[] {"b"}, new double[] {0.1, 0.2});
            LMVEngine3D.nativeSetBlendShape(new String[0], new double[0]);
        });
        renderer.nativeRunSyncOnRenderContext(() ->
                TestHost.equal("a=0.700000;", Engine3DProbe.pendingMorphWeights("head_RootNode"), "uneven arrays ignored"));
    }

    /** Every handle kept from the unloaded case is refused, not followed into freed memory. */
    static void afterUnload() {
        TestHost.equal(null, LMVNode.nativeGetName(sPoster), "kept node's name");
        TestHost.equal(null, LMVNode.nativeGetPosition(sPoster), "kept node's position");
        LMVNode.nativeSetPosition(sPoster, new float[] {1, 1, 1});
        LMVNode.nativeUpdateUniform(sPoster, "u_time", 1);
        TestHost.equal(-1.0f, LMVCamera.nativeGetFieldOfView(sCamera), "kept camera");
        TestHost.equal(null, LMVScene.nativeGetName(sScene), "kept scene");
        TestHost.equal(-1L, LMVScene.nativeGetRootNode(sScene), "kept scene's root");
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "kept node", "nativeGetPosition", Long.toString(sPoster), "no live node");
        EngineContentTest.expectLogged(log, "kept node set", "nativeSetPosition", Long.toString(sPoster));
        EngineContentTest.expectLogged(log, "kept camera", "nativeGetFieldOfView", Long.toString(sCamera));
        EngineContentTest.expectLogged(log, "kept scene", "nativeGetRootNode", Long.toString(sScene));
    }

    public static void main(String[] args) throws Exception {
        EngineContentTest.startWatchdog();
        Path folder = Files.createTempDirectory("engine3d");
        Files.write(folder.resolve("default.lua"), SCRIPT.getBytes(StandardCharsets.UTF_8));
        Files.write(folder.resolve("scene.json"), SCENE.getBytes(StandardCharsets.UTF_8));
        Files.write(folder.resolve("common_config.json"), CONFIG.getBytes(StandardCharsets.UTF_8));

        LMVMessage message = new LMVMessage((type, msgId, payload, responseId) ->
                EngineContentTest.sMessages.add(new EngineContentTest.Message(type, payload, "")));
        message.setup();
        TestHost.captureLog();

        // Only the current-scene lookup is behind the version guard.
        TestHost.equal(-1L, LMVEngine3D.nativeGetCurrentScene(), "current scene before the handshake");
        EngineContentTest.expectLogged(TestHost.takeLog(), "guard", "(ar_engine3d_jni:", "the jar and so version is not identical");
        // Blend shapes go to the render thread, which does not exist before the renderer's set-up.
        LMVEngine3D.nativeSetBlendShape(new String[] {"a"}, new double[] {0.5});
        EngineContentTest.expectLogged(TestHost.takeLog(), "blend shapes without a render context",
                "nativeSetBlendShape before the render context was set up");

        TestHost.check(LMVEngine.nativeSetup(LMVEngine.VERSION), "setup");
        LMVRenderer renderer = new LMVRenderer();
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        TestHost.check(LMVEngine.nativeCreateApp(720, 1280, 720, 1280, 1f), "create");
        awaitMessage(ENGINE_STARTED, "create");
        renderer.nativeRunSyncOnRenderContext(() -> {
            TestHost.equal(-1L, LMVEngine3D.nativeGetCurrentScene(), "no scene before a case");
            TestHost.equal(-1L, LMVCamera.nativeCheckSceneCameraValid(), "no camera before a case");
        });

        LMVContent.nativeLoadCase(folder.toString(), 720, 1280);
        TestHost.equal(1, awaitMessage(CASE_LOADED, "load").payload().get("succeeded"), "case loaded");
        awaitMessage(FILTER_NAMES, "load");
        TestHost.takeLog();

        renderer.nativeRunSyncOnRenderContext(() -> {
            neutralForNoObject();
            rotations();
            lookupsAndProperties();
            uniforms();
            refusedInput();
        });
        blendShapes(renderer);

        LMVContent.nativeUnloadCase();
        awaitMessage(CASE_UNLOADED, "unload");
        renderer.nativeRunSyncOnRenderContext(() -> {
            TestHost.equal(-1L, LMVEngine3D.nativeGetCurrentScene(), "no scene after the unload");
            TestHost.equal(-1L, LMVCamera.nativeCheckSceneCameraValid(), "no camera after the unload");
        });

        // The engine's teardown frees whatever the case left; the handles kept from it stay refused.
        LMVEngine.nativeDestroyEngine();
        EngineContentTest.typesUntil(7, "destroy");
        TestHost.takeLog();
        renderer.nativeRunSyncOnRenderContext(Engine3DNativesTest::afterUnload);
        renderer.nativeContextDestroy();
        TestHost.finish();
    }
}

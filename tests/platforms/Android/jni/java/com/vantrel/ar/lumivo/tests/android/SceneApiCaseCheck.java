package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.engine3d.LMVCamera;
import com.vantrel.ar.lumivo.core.engine3d.LMVEngine3D;
import com.vantrel.ar.lumivo.core.engine3d.LMVNode;
import com.vantrel.ar.lumivo.core.engine3d.LMVScene;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.CaseSession;
import com.vantrel.ar.lumivo.host.DemoPipeline;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Plays the scene_api case at 360x640 and reads the scene back through the engine3d natives only.
 * Frame times are the wall clock's, so the box's fall takes as many frames as the machine needs:
 * the check waits until box_a's world position has stayed within 0.001 for 30 frames (at most 900)
 * and then finds it resting on the ground, unturned, drawn red where the camera it read projects
 * it, in the first frame that shows the world as in the last, and gone from where it started. Then Java moves box_b, and
 * the next frame shows it there and the ground where it stood.
 *
 *   SceneApiCaseCheck case-folder out-folder
 */
public final class SceneApiCaseCheck {
    private static final int WIDTH = 360;
    private static final int HEIGHT = 640;
    private static final int MAX_FRAMES = 900;
    private static final int REST_FRAMES = 30;
    private static final double STILL = 0.001;
    /** A dark blue input, far from the red, green and grey the world is drawn in. */
    private static final byte[] BACKGROUND = {30, 30, 70, (byte) 255};

    private SceneApiCaseCheck() {}

    /** The engine3d handles the check reads through, found on the render thread. */
    private static final class Handles {
        long scene = -1;
        long boxA = -1;
        long boxB = -1;
        long camera = -1;
    }

    /** Where a world point lands, column and row top first, with the view and projection read from the camera. */
    static double[] project(float[] view, float fov, float near, float far, double[] p) {
        double[] eye = new double[4];
        for (int r = 0; r < 4; r++) {
            eye[r] = view[r] * p[0] + view[4 + r] * p[1] + view[8 + r] * p[2] + view[12 + r];
        }
        double f = 1 / Math.tan(Math.toRadians(fov) / 2);
        double aspect = (double) WIDTH / HEIGHT;
        double clipX = f / aspect * eye[0];
        double clipY = f * eye[1];
        double clipW = -eye[2];
        TestHost.check(clipW > near && clipW < far, "point " + p[0] + "," + p[1] + "," + p[2] + " between the planes");
        return new double[] {(clipX / clipW + 1) / 2 * WIDTH, (1 - clipY / clipW) / 2 * HEIGHT};
    }

    static BufferedImage image(byte[] rgba) {
        BufferedImage image = new BufferedImage(WIDTH, HEIGHT, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < HEIGHT; y++) {
            for (int x = 0; x < WIDTH; x++) {
                int i = (y * WIDTH + x) * 4;
                image.setRGB(x, y, (rgba[i] & 0xff) << 16 | (rgba[i + 1] & 0xff) << 8 | (rgba[i + 2] & 0xff));
            }
        }
        return image;
    }

    static boolean red(int[] rgb) {
        return rgb[0] > rgb[1] + 60 && rgb[0] > rgb[2] + 60;
    }

    static boolean green(int[] rgb) {
        return rgb[1] > rgb[0] + 40 && rgb[1] > rgb[2] + 40;
    }

    static boolean grey(int[] rgb) {
        int high = Math.max(rgb[0], Math.max(rgb[1], rgb[2]));
        int low = Math.min(rgb[0], Math.min(rgb[1], rgb[2]));
        return high - low <= 20 && low >= 40;
    }

    static void checkColour(BufferedImage frame, double[] at, String what, java.util.function.Predicate<int[]> kind,
            boolean expected) {
        int[] rgb = FramePixels.colour(frame, at, 1);
        TestHost.check(kind.test(rgb) == expected,
                what + " at " + FramePixels.where(at) + ": " + FramePixels.text(rgb));
    }

    static double[] point(float[] p) {
        return new double[] {p[0], p[1], p[2]};
    }

    public static void main(String[] args) throws Exception {
        File out = new File(args[1]);
        out.mkdirs();
        LMVRenderer renderer = new LMVRenderer();
        TestHost.check(renderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        CaseSession session = new CaseSession();
        TestHost.check(session.start(WIDTH, HEIGHT), "engine started");
        ByteBuffer input = ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4);
        for (int i = 0; i < WIDTH * HEIGHT; i++) input.put(BACKGROUND);
        input.rewind();

        try (DemoPipeline pipeline = new DemoPipeline(renderer, WIDTH, HEIGHT)) {
            List<String> filters = session.loadCase(args[0], WIDTH, HEIGHT);
            TestHost.check(filters != null && !filters.isEmpty(), "case loaded with its engine stage");
            pipeline.startReading(true);

            Handles h = new Handles();
            renderer.nativeRunSyncOnRenderContext(() -> {
                h.scene = LMVEngine3D.nativeGetCurrentScene();
                h.boxA = LMVScene.nativeGetNodeByName(h.scene, "box_a");
                h.boxB = LMVScene.nativeGetNodeByName(h.scene, "box_b");
                h.camera = LMVScene.nativeGetActiveCamera(h.scene);
            });
            TestHost.check(h.boxA > 0 && h.boxB > 0 && h.camera > 0, "box_a, box_b and the camera found");
            float[][] camera = new float[1][];
            float[] planes = new float[3];
            float[][] position = new float[1][];
            float[][] world = new float[1][];
            Runnable read = () -> {
                camera[0] = LMVCamera.nativeGetViewMatrix(h.camera);
                planes[0] = LMVCamera.nativeGetFieldOfView(h.camera);
                planes[1] = LMVCamera.nativeGetZNear(h.camera);
                planes[2] = LMVCamera.nativeGetZFar(h.camera);
                position[0] = LMVNode.nativeGetWorldPosition(h.boxA);
                world[0] = LMVNode.nativeGetWorldTransform(h.boxA);
            };

            BufferedImage first = null;
            double[] firstAt = null;
            BufferedImage last = null;
            float[] previous = null;
            int still = 0;
            int frame = 0;
            while (frame < MAX_FRAMES && still < REST_FRAMES) {
                byte[] rgba = pipeline.render(input, frame * 33L);
                frame++;
                if (rgba == null) {
                    TestHost.check(false, "frame " + frame + " came back");
                    break;
                }
                renderer.nativeRunSyncOnRenderContext(read);
                last = image(rgba);
                // The first frames come back before the world is drawn; the first that shows the
                // ground is the case's first picture.
                boolean drawn = green(FramePixels.colour(last,
                        project(camera[0], planes[0], planes[1], planes[2], new double[] {0, 0, 3}), 1));
                System.out.println("frame " + frame + (drawn ? " drawn" : " not drawn yet") + ", box_a at "
                        + position[0][0] + ", " + position[0][1] + ", " + position[0][2]);
                if (first == null && drawn) {
                    first = last;
                    firstAt = project(camera[0], planes[0], planes[1], planes[2], point(position[0]));
                    ImageIO.write(first, "png", new File(out, "first.png"));
                }
                boolean same = previous != null;
                for (int c = 0; same && c < 3; c++) same = Math.abs(position[0][c] - previous[c]) <= STILL;
                still = same ? still + 1 : 0;
                previous = position[0];
            }
            ImageIO.write(last, "png", new File(out, "rest.png"));
            System.out.println("box_a at rest after " + frame + " frames: " + position[0][0] + ", " + position[0][1]
                    + ", " + position[0][2]);
            TestHost.check(still >= REST_FRAMES, "box_a came to rest within " + MAX_FRAMES + " frames");
            float[] rest = position[0];
            TestHost.check(Math.abs(rest[0]) <= 0.02 && Math.abs(rest[1] - 0.5) <= 0.02 && Math.abs(rest[2]) <= 0.02,
                    "box_a rests at (0, 0.5, 0): " + rest[0] + ", " + rest[1] + ", " + rest[2]);
            for (int c = 0; c < 3; c++) {
                for (int r = 0; r < 3; r++) {
                    float expected = c == r ? 1f : 0f;
                    TestHost.check(Math.abs(world[0][c * 4 + r] - expected) <= STILL,
                            "box_a unturned: rotation element " + c + "," + r + " = " + world[0][c * 4 + r]);
                }
            }
            TestHost.check(first != null, "a frame showed the world");
            if (first != null) checkColour(first, firstAt, "box_a red in the first frame", SceneApiCaseCheck::red, true);
            double[] restAt = project(camera[0], planes[0], planes[1], planes[2], point(rest));
            checkColour(last, restAt, "box_a red at rest", SceneApiCaseCheck::red, true);
            double[] startAt = project(camera[0], planes[0], planes[1], planes[2], new double[] {0, 4, 0});
            checkColour(last, startAt, "box_a gone from where it started", SceneApiCaseCheck::red, false);

            // Java moves box_b across; the next frame has it there and the ground where it stood.
            renderer.nativeRunSyncOnRenderContext(() -> LMVNode.nativeSetWorldPosition(h.boxB, new float[] {-1.5f, 0.5f, 0}));
            byte[] moved = pipeline.render(input, frame * 33L);
            TestHost.check(moved != null, "the frame after the move came back");
            if (moved != null) {
                BufferedImage after = image(moved);
                ImageIO.write(after, "png", new File(out, "moved.png"));
                checkColour(after, project(camera[0], planes[0], planes[1], planes[2], new double[] {-1.5, 0.5, 0}),
                        "box_b grey where it was moved", SceneApiCaseCheck::grey, true);
                checkColour(after, project(camera[0], planes[0], planes[1], planes[2], new double[] {1.5, 0.5, 0}),
                        "the ground green where box_b stood", SceneApiCaseCheck::green, true);
            }
            pipeline.stopReading();
        }
        session.unloadCase();
        session.destroy();
        renderer.nativeContextDestroy();
        TestHost.finish();
    }
}

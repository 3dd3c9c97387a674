package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.function.IntConsumer;
import javax.imageio.ImageIO;

/**
 * Plays a case headless, as the application would drive the engine: sets up the renderer and the
 * engine, runs an application script, makes the input source and the outputs, loads the case,
 * renders frames of an input through the pipeline while the case runs, each with the face a
 * tracker would have found in it, writes what comes back as PNG files (and the last frame's input
 * beside its output), then unloads the case and takes everything down. Prints a line per frame
 * and every bridge message the engine sends.
 *
 * <pre>
 * RenderDemo [--case NAME[,NAME...]] [--frames N] [--size WIDTHxHEIGHT]
 *            [--input image.png [--landmarks file]] [--out folder] [--no-cube-shadow]
 *            [--physics-debug-mode N] [--tap FRAME,X,Y]... [--clock-step MS]
 * </pre>
 *
 * NAME is a folder of examples/cases (or the path of a case folder). Several names are played in
 * turn, each loaded, played and unloaded, into a subfolder of the output folder each ("1-cube",
 * "2-hello", ...). The cube case's world comes from its scene file ({@link CubeWorld});
 * --no-cube-shadow plays a copy of the case whose cube casts no shadow. The physics_debug case's
 * script builds its world ({@link PhysicsDebugWorld}) with its debug lines in Bullet's wireframe
 * mode; --physics-debug-mode N plays a copy whose script draws them in debug mode N (0 draws none).
 * The gltf_animation case's animations are started by the demo once the case has loaded, the model
 * and actions cases' by their scripts ({@link CaseAnimations}), and the frame steps they got are
 * written to frame_steps.txt in the output folder. Without --input the input is
 * the synthetic face of the given size, drifting from frame to frame, with its landmarks; an
 * image comes with the landmarks of the file (190 lines "x y" in image pixels), or with none.
 * For the drag case the demo plays the platform's gestures after the second frame
 * ({@link DragGestures}), for the buttons case its touches after each frame ({@link ButtonTouches}); for the
 * trail case it sets the scene's off-screen guidance to work ({@link TrailGuidance}). The cases
 * whose checks read set frames (actions, showcase, tap_to_move, trail) play on a clock stepped 33 ms
 * a frame unless --clock-step says otherwise. Every bridge message received is also written, one a line, to
 * bridge_messages.txt in the output folder.
 *
 * <p>Taps ({@link DemoTaps}) come from the case folder's taps.txt and from each --tap, FRAME from 0,
 * X and Y fractions of the frame; each is played before its frame. With --clock-step the engine's
 * clock moves MS milliseconds before each frame and not otherwise ({@link HostClock}), so that a
 * case shows the same at each frame on any machine; without it the engine runs on the wall clock.
 * The frame rate of the frame loop (writing the PNG files excluded) is printed at the end.
 */
public final class RenderDemo {
    /** The application's own script, run before any content loads. */
    private static final String APP_SCRIPT = "io.write('application script ran\\n')";

    private static final String USAGE = "usage: RenderDemo [--case NAME[,NAME...]] [--frames N]"
            + " [--size WIDTHxHEIGHT] [--input image.png [--landmarks file]] [--out folder] [--no-cube-shadow]"
            + " [--physics-debug-mode N] [--tap FRAME,X,Y]... [--clock-step MS]";
    /** The case that --no-cube-shadow plays without the cube's shadow. */
    private static final String CUBE_CASE = "cube";
    /** The case whose debug lines --physics-debug-mode sets. */
    private static final String PHYSICS_DEBUG_CASE = "physics_debug";
    /** The case whose animations the demo starts once it has loaded ({@link CaseAnimations}). */
    private static final String GLTF_ANIMATION_CASE = "gltf_animation";
    /** The cases whose scripts play their actions, which the demo only watches. */
    private static final String MODEL_CASE = "model";
    private static final String ACTIONS_CASE = "actions";
    /** Cases whose taps (their taps.txt) start timed motions. */
    private static final String TAP_TO_MOVE_CASE = "tap_to_move";
    private static final String SHOWCASE_CASE = "showcase";
    /**
     * The cases checked at set frames, which play on a clock moving {@link #STEPPED_FRAME_MS} a frame
     * ({@link HostClock}) unless --clock-step sets the step.
     */
    private static final Set<String> STEPPED_CASES =
            Set.of(ACTIONS_CASE, TrailGuidance.CASE, SHOWCASE_CASE, TAP_TO_MOVE_CASE);
    private static final int STEPPED_FRAME_MS = 33;

    private String caseName = "beauty";
    private int frames = 30;
    private String input;
    private String landmarks;
    private String out = "out/frames";
    private int width = 360;
    private int height = 640;
    private boolean cubeShadow = true;
    private int physicsDebugMode = PhysicsDebugWorld.WIREFRAME;
    private final List<DemoTaps.Tap> optionTaps = new ArrayList<>();
    private int clockStep;
    /** Time spent in the frame loops but writing their PNG files, and the frames it covers. */
    private long loopNanos;
    private int loopFrames;

    private RenderDemo() {}

    public static void main(String[] args) throws Exception {
        RenderDemo demo = new RenderDemo();
        try {
            demo.parse(args);
        } catch (IllegalArgumentException e) {
            System.err.println(e.getMessage());
            System.err.println(USAGE);
            System.exit(2);
        }
        System.exit(demo.run());
    }

    private void parse(String[] args) {
        for (int i = 0; i < args.length; i++) {
            String value = i + 1 < args.length ? args[i + 1] : null;
            switch (args[i]) {
                case "--case":
                    caseName = require(args[i], value);
                    i++;
                    break;
                case "--frames":
                    frames = Integer.parseInt(require(args[i], value));
                    i++;
                    break;
                case "--input":
                    input = require(args[i], value);
                    i++;
                    break;
                case "--landmarks":
                    landmarks = require(args[i], value);
                    i++;
                    break;
                case "--out":
                    out = require(args[i], value);
                    i++;
                    break;
                case "--no-cube-shadow":
                    cubeShadow = false;
                    break;
                case "--physics-debug-mode":
                    physicsDebugMode = Integer.parseInt(require(args[i], value));
                    i++;
                    break;
                case "--tap":
                    optionTaps.add(DemoTaps.parseOption(require(args[i], value)));
                    i++;
                    break;
                case "--clock-step":
                    clockStep = Integer.parseInt(require(args[i], value));
                    i++;
                    break;
                case "--size":
                    String[] size = require(args[i], value).split("x");
                    if (size.length != 2) {
                        throw new IllegalArgumentException("--size takes WIDTHxHEIGHT");
                    }
                    width = Integer.parseInt(size[0]);
                    height = Integer.parseInt(size[1]);
                    i++;
                    break;
                default:
                    throw new IllegalArgumentException("unknown argument " + args[i]);
            }
        }
        if (frames < 1 || width < 1 || height < 1) {
            throw new IllegalArgumentException("frames and size must be positive");
        }
        if (clockStep < 0) {
            throw new IllegalArgumentException("--clock-step takes milliseconds, 0 or more");
        }
        if (physicsDebugMode < 0) {
            throw new IllegalArgumentException("--physics-debug-mode takes a mode of 0 or more");
        }
        if (landmarks != null && input == null) {
            throw new IllegalArgumentException("--landmarks goes with --input");
        }
    }

    private static String require(String flag, String value) {
        if (value == null) {
            throw new IllegalArgumentException(flag + " needs a value");
        }
        return value;
    }

    /** A case's folder: a folder of examples/cases by name, or a path; null when it holds no case. */
    private static File caseFolder(String name) throws IOException {
        File folder = new File(name);
        if (!folder.isDirectory()) {
            folder = new File("examples/cases", name);
        }
        return new File(folder, "default.lua").isFile() ? folder.getCanonicalFile() : null;
    }

    /** The frames' source; null (said why) when the image or its landmarks cannot be read. */
    private DemoInput openInput() throws IOException {
        if (input == null) {
            return DemoInput.syntheticFace(width, height);
        }
        BufferedImage image = ImageIO.read(new File(input));
        if (image == null) {
            System.err.println("cannot read " + input + " as an image");
            return null;
        }
        float[] points = null;
        if (landmarks != null) {
            try {
                points = DemoInput.readLandmarks(Path.of(landmarks));
            } catch (IllegalArgumentException e) {
                System.err.println(e.getMessage());
                return null;
            }
        } else {
            System.out.println("no --landmarks for " + input + ": the case's face stages have no face to draw on");
        }
        return DemoInput.still(image, input, points);
    }

    private int run() throws IOException, InterruptedException {
        DemoInput source = openInput();
        if (source == null) {
            return 1;
        }
        String[] names = caseName.split(",");
        List<File> caseFolders = new ArrayList<>();
        List<File> outFolders = new ArrayList<>();
        for (String name : names) {
            File caseFolder = caseFolder(name);
            if (caseFolder == null) {
                System.err.println("no case named " + name + " (a folder with default.lua)");
                return 1;
            }
            if (!cubeShadow && caseFolder.getName().equals(CUBE_CASE)) {
                caseFolder = CubeWorld.withoutShadow(caseFolder);
                System.out.println("playing the cube case with a cube that casts no shadow");
            }
            if (caseFolder.getName().equals(PHYSICS_DEBUG_CASE) && physicsDebugMode != PhysicsDebugWorld.WIREFRAME) {
                caseFolder = PhysicsDebugWorld.withDebugMode(caseFolder, physicsDebugMode);
                System.out.println("playing the physics_debug case in debug mode " + physicsDebugMode);
            }
            File folder = names.length == 1 ? new File(out)
                    : new File(out, (caseFolders.size() + 1) + "-" + caseFolder.getName());
            if (!folder.isDirectory() && !folder.mkdirs()) {
                System.err.println("cannot make the folder " + folder.getPath());
                return 1;
            }
            caseFolders.add(caseFolder);
            outFolders.add(folder);
        }

        LMVRenderer renderer = new LMVRenderer();
        if (!renderer.nativeContextInit(0, LMVRenderer.VERSION)) {
            System.err.println("the native library refused version " + LMVRenderer.VERSION);
            return 1;
        }
        if (clockStep > 0) {
            HostClock.nativeUseSteppedClock();
            System.out.println("the engine's clock moves " + clockStep + " ms before each frame");
        }
        CaseSession session = new CaseSession();
        boolean started = session.start(source.width, source.height);
        boolean played = false;
        if (started && session.runScript(APP_SCRIPT)) {
            try (DemoPipeline pipeline = new DemoPipeline(renderer, source.width, source.height)) {
                played = true;
                for (int i = 0; i < caseFolders.size() && played; i++) {
                    if (i > 0) {
                        session.unloadCase();
                    }
                    played = playCase(session, renderer, pipeline, caseFolders.get(i), source, outFolders.get(i));
                }
            }
        }
        if (started) {
            session.unloadCase();
            session.destroy();
        }
        renderer.nativeContextDestroy();

        if (loopNanos > 0) {
            System.out.printf("frame rate: %.1f frames per second over %d frame(s) (the frame loop, writing PNG files"
                    + " excluded)%n", loopFrames / (loopNanos / 1e9), loopFrames);
        }
        System.out.println("bridge messages received:");
        List<String> lines = new ArrayList<>();
        for (CaseSession.Message message : session.received()) {
            System.out.println("  " + message);
            lines.add(message.toString());
        }
        // For checks of what the platform was told, in order.
        Files.write(Path.of(out, "bridge_messages.txt"), lines);
        return played ? 0 : 1;
    }

    /** Loads one case and plays its frames; false when it did not load or a frame did not come back. */
    private boolean playCase(CaseSession session, LMVRenderer renderer, DemoPipeline pipeline, File caseFolder,
            DemoInput source, File folder) throws IOException, InterruptedException {
        boolean drag = caseFolder.getName().equals(DragGestures.CASE);
        if (drag) {
            DragGestures.configure();
        }
        List<String> filters = session.loadCase(caseFolder.getPath(), source.width, source.height);
        if (filters == null) {
            return false;
        }
        // The gltf_animation case's animations are started once, as a case script would; the model
        // and actions cases' scripts have started their own. The engine's frames step them, and the
        // steps their queues got in each frame are written out for the checks.
        FrameSteps steps = null;
        boolean scripted = caseFolder.getName().equals(MODEL_CASE) || caseFolder.getName().equals(ACTIONS_CASE);
        if (scripted || caseFolder.getName().equals(GLTF_ANIMATION_CASE)) {
            int[] started = new int[1];
            renderer.nativeRunSyncOnRenderContext(
                    () -> started[0] = scripted ? CaseAnimations.probe() : CaseAnimations.start());
            System.out.println(scripted ? "watching " + started[0] + " animated entit(ies)"
                    : "started " + started[0] + " animation executor(s)");
            if (started[0] == 0) {
                return false;
            }
            steps = new FrameSteps(renderer);
        }
        IntConsumer afterFrame = steps == null ? frame -> { } : steps::collect;
        DemoTaps taps = new DemoTaps();
        optionTaps.forEach(taps::add);
        taps.readCase(caseFolder);
        // The trail case's guidance works once the platform says so.
        boolean trail = caseFolder.getName().equals(TrailGuidance.CASE);
        if (trail && !TrailGuidance.start(renderer)) {
            System.err.println("the trail case has no current scene to guide in");
            return false;
        }
        // Cases checked at set frames play on a clock moving a fixed step a frame, whatever the
        // host's rendering takes, unless --clock-step sets the step for every case.
        int step = clockStep;
        if (step == 0 && STEPPED_CASES.contains(caseFolder.getName())) {
            step = STEPPED_FRAME_MS;
            HostClock.nativeUseSteppedClock();
        }
        boolean buttons = caseFolder.getName().equals(ButtonTouches.CASE);
        IntConsumer user = frame -> {
            if (drag && frame == 1) {
                DragGestures.play(source.width, source.height);
            }
            if (buttons) {
                ButtonTouches.afterFrame(frame, source.width, source.height);
            }
        };
        int written = play(pipeline, pipeline.startReading(!filters.isEmpty()), source, folder, step, taps, afterFrame,
                user);
        pipeline.stopReading();
        if (step != clockStep) {
            HostClock.nativeUseWallClock();
        }
        return written == frames && (steps == null || steps.write(Path.of(folder.getPath(), FrameSteps.FILE)));
    }

    /**
     * Renders the frames through the pipeline into PNG files, each with its face handed over first,
     * and the last frame's input beside its output; the number of frames written. What a user does
     * on the case runs after each frame, with its number; the first frame is drawn before the
     * case's textures have arrived. The taps due before a frame are played before it.
     */
    private int play(DemoPipeline pipeline, String readAt, DemoInput source, File folder, int step, DemoTaps taps,
            IntConsumer afterFrame, IntConsumer user) throws IOException {
        System.out.println("rendering " + frames + " frame(s) of " + source.width + "x" + source.height + " from "
                + source.describe() + ", read back at " + readAt + ", into " + folder.getPath());
        FrameFiles files = new FrameFiles(folder, source.width, source.height);
        ByteBuffer pixels = ByteBuffer.allocateDirect(source.width * source.height * 4);
        byte[] result = null;
        int written = 0;
        long started = System.nanoTime();
        long writing = 0;
        try (FaceFeed faces = new FaceFeed(source.width, source.height)) {
            for (int frame = 0; frame < frames; frame++) {
                if (step > 0) {
                    HostClock.nativeStep(step);
                }
                taps.beforeFrame(frame, source.width, source.height);
                final int posed = frame;
                faces.feed(source.frame(frame, pixels), record -> source.poseFace(record, posed));
                long pts = frame * 33L;
                result = pipeline.render(pixels, pts);
                afterFrame.accept(frame);
                String progress = "frame " + (frame + 1) + "/" + frames + " (pts " + pts + "): ";
                if (result == null) {
                    System.err.println(progress + "nothing came back");
                    continue;
                }
                long writeStarted = System.nanoTime();
                File file = files.writeFrame(frame, result);
                writing += System.nanoTime() - writeStarted;
                System.out.println(progress + "wrote " + file.getPath());
                written++;
                user.accept(frame);
            }
        }
        long elapsed = System.nanoTime() - started;
        loopNanos += elapsed - writing;
        loopFrames += frames;
        double seconds = elapsed / 1e9;
        if (result != null) {
            System.out.println("wrote " + files.writeBeforeAfter(pixels, result).getPath());
        }
        System.out.printf("done: %d of %d frame(s) written to %s in %.2f s%n", written, frames, folder.getPath(),
                seconds);
        return written;
    }
}

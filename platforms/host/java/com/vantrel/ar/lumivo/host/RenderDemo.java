package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Path;
import java.util.List;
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
 * RenderDemo [--case NAME] [--frames N] [--size WIDTHxHEIGHT] [--input image.png [--landmarks file]]
 *            [--out folder]
 * </pre>
 *
 * NAME is a folder of examples/cases (or the path of a case folder). Without --input the input is
 * the synthetic face of the given size, drifting from frame to frame, with its landmarks; an
 * image comes with the landmarks of the file (190 lines "x y" in image pixels), or with none.
 */
public final class RenderDemo {
    /** The application's own script, run before any content loads. */
    private static final String APP_SCRIPT = "io.write('application script ran\\n')";

    private static final String USAGE = "usage: RenderDemo [--case NAME] [--frames N] [--size WIDTHxHEIGHT]"
            + " [--input image.png [--landmarks file]] [--out folder]";

    private String caseName = "beauty";
    private int frames = 30;
    private String input;
    private String landmarks;
    private String out = "out/frames";
    private int width = 360;
    private int height = 640;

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

    /** The case's folder: a folder of examples/cases by name, or a path; null when it holds no case. */
    private File caseFolder() throws IOException {
        File folder = new File(caseName);
        if (!folder.isDirectory()) {
            folder = new File("examples/cases", caseName);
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
        File caseFolder = caseFolder();
        if (caseFolder == null) {
            System.err.println("no case named " + caseName + " (a folder with default.lua)");
            return 1;
        }
        File folder = new File(out);
        if (!folder.isDirectory() && !folder.mkdirs()) {
            System.err.println("cannot make the folder " + out);
            return 1;
        }

        LMVRenderer renderer = new LMVRenderer();
        if (!renderer.nativeContextInit(0, LMVRenderer.VERSION)) {
            System.err.println("the native library refused version " + LMVRenderer.VERSION);
            return 1;
        }
        CaseSession session = new CaseSession();
        boolean started = session.start(source.width, source.height);
        List<String> filters = null;
        int written = 0;
        if (started && session.runScript(APP_SCRIPT)) {
            try (DemoPipeline pipeline = new DemoPipeline(renderer, source.width, source.height)) {
                filters = session.loadCase(caseFolder.getPath(), source.width, source.height);
                if (filters != null) {
                    written = play(pipeline, pipeline.startReading(!filters.isEmpty()), source, folder);
                }
            }
        }
        if (started) {
            session.unloadCase();
            session.destroy();
        }
        renderer.nativeContextDestroy();

        System.out.println("bridge messages received:");
        for (CaseSession.Message message : session.received()) {
            System.out.println("  " + message);
        }
        return filters != null && written == frames ? 0 : 1;
    }

    /**
     * Renders the frames through the pipeline into PNG files, each with its face handed over first,
     * and the last frame's input beside its output; the number of frames written.
     */
    private int play(DemoPipeline pipeline, String readAt, DemoInput source, File folder) throws IOException {
        System.out.println("rendering " + frames + " frame(s) of " + source.width + "x" + source.height + " from "
                + source.describe() + ", read back at " + readAt + ", into " + folder.getPath());
        FrameFiles files = new FrameFiles(folder, source.width, source.height);
        ByteBuffer pixels = ByteBuffer.allocateDirect(source.width * source.height * 4);
        byte[] result = null;
        int written = 0;
        long started = System.nanoTime();
        try (FaceFeed faces = new FaceFeed(source.width, source.height)) {
            for (int frame = 0; frame < frames; frame++) {
                faces.feed(source.frame(frame, pixels));
                long pts = frame * 33L;
                result = pipeline.render(pixels, pts);
                String progress = "frame " + (frame + 1) + "/" + frames + " (pts " + pts + "): ";
                if (result == null) {
                    System.err.println(progress + "nothing came back");
                    continue;
                }
                System.out.println(progress + "wrote " + files.writeFrame(frame, result).getPath());
                written++;
            }
        }
        double seconds = (System.nanoTime() - started) / 1e9;
        if (result != null) {
            System.out.println("wrote " + files.writeBeforeAfter(pixels, result).getPath());
        }
        System.out.printf("done: %d of %d frame(s) written to %s in %.2f s%n", written, frames, folder.getPath(),
                seconds);
        return written;
    }
}

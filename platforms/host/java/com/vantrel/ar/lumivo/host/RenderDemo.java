package com.vantrel.ar.lumivo.host;

import android.view.Surface;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import javax.imageio.ImageIO;

/**
 * Plays a case headless, as the application would drive the engine: sets up the renderer and the
 * engine, runs an application script, loads the case, renders frames of an input through the
 * pipeline while the case runs, writes what reaches the output as PNG files, then unloads the
 * case and takes everything down. Prints
 * the progress and every bridge message the engine sends.
 *
 * <pre>
 * RenderDemo [--case NAME] [--frames N] [--input image.png] [--out folder] [--size WIDTHxHEIGHT]
 * </pre>
 *
 * NAME is a folder of examples/cases (or the path of a case folder). Without --input the input is
 * a generated test pattern that moves from frame to frame.
 */
public final class RenderDemo {
    private static final int GL_TEXTURE_2D = HostGL.GL_TEXTURE_2D;
    private static final int FILL_MODE_FIT = 1;
    private static final int INPUT_2D = 1;

    /** The application's own script, run before any content loads. */
    private static final String APP_SCRIPT = "io.write('application script ran\\n')";

    private static final String USAGE =
            "usage: RenderDemo [--case NAME] [--frames N] [--input image.png] [--out folder] [--size WIDTHxHEIGHT]";

    private String caseName = "hello";
    private int frames = 30;
    private String input;
    private String out = "out/frames";
    private int width = 320;
    private int height = 240;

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
    }

    private static String require(String flag, String value) {
        if (value == null) {
            throw new IllegalArgumentException(flag + " needs a value");
        }
        return value;
    }

    /** Receives the callbacks of each frame and keeps the last read-back. */
    private static final class Callbacks implements LMVRenderer.Listener {
        volatile byte[] pixels;
        volatile long pixelsPts = -1;

        @Override
        public void onFrameRenderStarted(long pts) {
            System.out.println("  onFrameRenderStarted(" + pts + ")");
        }

        @Override
        public void onFrameRenderFinished(long pts) {
            System.out.println("  onFrameRenderFinished(" + pts + ")");
        }

        @Override
        public boolean onPixelRead(ByteBuffer buffer, long pts, int w, int h, int rotation, int pixelFormat,
                int byteLength, String name, int readType, int captureTexture) {
            byte[] copy = new byte[byteLength];
            buffer.get(copy);
            pixels = copy;
            pixelsPts = pts;
            System.out.println("  pixelReadCallback(" + name + ", pts " + pts + ", " + w + "x" + h + ", "
                    + byteLength + " bytes)");
            return true;
        }
    }

    /** The case's folder: a folder of examples/cases by name, or a path; null when it holds no case. */
    private File caseFolder() throws IOException {
        File folder = new File(caseName);
        if (!folder.isDirectory()) {
            folder = new File("examples/cases", caseName);
        }
        return new File(folder, "default.lua").isFile() ? folder.getCanonicalFile() : null;
    }

    private int run() throws IOException, InterruptedException {
        BufferedImage source = null;
        if (input != null) {
            source = ImageIO.read(new File(input));
            if (source == null) {
                System.err.println("cannot read " + input + " as an image");
                return 1;
            }
            width = source.getWidth();
            height = source.getHeight();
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
        Callbacks callbacks = new Callbacks();
        renderer.setListener(callbacks);
        if (!renderer.nativeContextInit(0, LMVRenderer.VERSION)) {
            System.err.println("the native library refused version " + LMVRenderer.VERSION);
            return 1;
        }
        CaseSession session = new CaseSession();
        boolean started = session.start(width, height);
        boolean loaded = started && session.runScript(APP_SCRIPT)
                && session.loadCase(caseFolder.getPath(), width, height);
        int written = started ? render(renderer, callbacks, source, folder) : 0;
        if (started) {
            session.unloadCase();
            session.destroy();
        }
        renderer.nativeContextDestroy();

        System.out.println("bridge messages received:");
        for (CaseSession.Message message : session.received()) {
            System.out.println("  " + message);
        }
        return loaded && written == frames ? 0 : 1;
    }

    /** Renders the frames through the pipeline into PNG files; the number written. */
    private int render(LMVRenderer renderer, Callbacks callbacks, BufferedImage source, File folder)
            throws IOException {
        long inputHandle = renderer.nativeFetchTexture(GL_TEXTURE_2D, width, height);
        long outputHandle = renderer.nativeFetchTexture(GL_TEXTURE_2D, width, height);
        int inputTexture = renderer.nativeGetTextureId(inputHandle);
        int outputTexture = renderer.nativeGetTextureId(outputHandle);

        renderer.nativeCreateInputSource(0, INPUT_2D);
        renderer.nativeSetInputTexture(GL_TEXTURE_2D, inputTexture, width, height);
        renderer.nativeAddOutputTexture(GL_TEXTURE_2D, outputTexture, width, height, 0, FILL_MODE_FIT);
        renderer.nativeAddOutputSurface(new Surface(1, width, height), width, height, 0, FILL_MODE_FIT);
        // The camera reaches the outputs straight only when the case wired no output filter.
        renderer.nativeConnectCameraWithTarget();
        LMVRenderer.nativeCreatePixelReaderByPreFilterID(width, height, 0, 0, "camera", 0, 0, 0);

        System.out.println("rendering " + frames + " frame(s) of " + width + "x" + height + " from "
                + (input != null ? input : "a moving test pattern") + " into " + folder.getPath());
        ByteBuffer pixels = ByteBuffer.allocateDirect(width * height * 4);
        long started = System.nanoTime();
        int written = 0;
        for (int frame = 0; frame < frames; frame++) {
            fill(pixels, source, frame);
            renderer.nativeRunSyncOnRenderContext(() -> HostGL.uploadTexture(inputTexture, width, height, pixels));
            long pts = frame * 33L;
            System.out.println("frame " + (frame + 1) + "/" + frames + " (pts " + pts + ")");
            callbacks.pixels = null;
            renderer.nativeUpdateInputTexture(pts);
            // The frame is what the pipeline handed its outputs: the case's output filter, or the
            // camera itself when the case wired none.
            byte[] result = callbacks.pixels == null ? null : readOutput(renderer, outputTexture);
            if (result == null) {
                System.err.println("  no pixels came back for this frame");
                continue;
            }
            File file = new File(folder, String.format("frame_%04d.png", frame));
            ImageIO.write(toImage(result, width, height), "png", file);
            written++;
            System.out.println("  wrote " + file.getPath());
        }
        double seconds = (System.nanoTime() - started) / 1e9;

        LMVRenderer.nativeDestroyAllPixelReader();
        renderer.nativeRemoveOutputAllTarget();
        renderer.nativeDestroyInputSource();
        renderer.nativeReturnTexture(inputHandle);
        renderer.nativeReturnTexture(outputHandle);
        System.out.printf("done: %d of %d frame(s) written to %s in %.2f s%n", written, frames, folder.getPath(),
                seconds);
        return written;
    }

    /** The output texture's RGBA bytes, first row first; null when they cannot be read. */
    private byte[] readOutput(LMVRenderer renderer, int outputTexture) {
        ByteBuffer drawn = ByteBuffer.allocateDirect(width * height * 4);
        boolean[] read = new boolean[1];
        renderer.nativeRunSyncOnRenderContext(() -> read[0] = HostGL.readTexture(outputTexture, width, height, drawn));
        if (!read[0]) {
            return null;
        }
        byte[] rows = new byte[width * height * 4];
        int stride = width * 4;
        for (int y = 0; y < height; y++) {
            drawn.position((height - 1 - y) * stride);
            drawn.get(rows, y * stride, stride);
        }
        return rows;
    }

    /** The input of one frame: the image, or a gradient with a square that moves each frame. */
    private void fill(ByteBuffer pixels, BufferedImage source, int frame) {
        pixels.clear();
        int square = Math.max(4, Math.min(width, height) / 4);
        int left = (frame * 7) % Math.max(1, width - square);
        int top = (frame * 5) % Math.max(1, height - square);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int argb;
                if (source != null) {
                    argb = source.getRGB(x, y);
                } else if (x >= left && x < left + square && y >= top && y < top + square) {
                    argb = 0xffffffff;
                } else {
                    int r = (x * 255) / Math.max(1, width - 1);
                    int g = (y * 255) / Math.max(1, height - 1);
                    int b = (frame * 8) & 0xff;
                    argb = 0xff000000 | (r << 16) | (g << 8) | b;
                }
                pixels.put((byte) (argb >> 16)).put((byte) (argb >> 8)).put((byte) argb).put((byte) (argb >>> 24));
            }
        }
        pixels.flip();
    }

    /** RGBA bytes, first row first, as an image. */
    private static BufferedImage toImage(byte[] rgba, int width, int height) {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int at = (y * width + x) * 4;
                int argb = ((rgba[at + 3] & 0xff) << 24) | ((rgba[at] & 0xff) << 16) | ((rgba[at + 1] & 0xff) << 8)
                        | (rgba[at + 2] & 0xff);
                image.setRGB(x, y, argb);
            }
        }
        return image;
    }
}

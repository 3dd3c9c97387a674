package com.vantrel.ar.lumivo.tests.android;

import android.graphics.Bitmap;
import android.view.Surface;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.HostGL;
import com.vantrel.ar.lumivo.util.LogUtil;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

/**
 * The engine side of the renderer from Java: read-backs keyed by the filter they follow, pause,
 * dumps, capture textures, snapshots into bitmaps, the byte-buffer copy and image upload into a
 * texture handed to Java.
 */
public class RendererReadersTest {
    private static final int SIZE = 8;
    private static final int TOP = 0xffc8280a;
    private static final int BOTTOM = 0xff0a5adc;

    record Read(String name, long pts, byte[] pixels, int readType, int capture) {}

    static final List<Read> sReads = Collections.synchronizedList(new ArrayList<>());
    static final List<Bitmap> sSnapshots = Collections.synchronizedList(new ArrayList<>());

    static final class Recorder implements LMVRenderer.Listener {
        @Override
        public boolean onPixelRead(ByteBuffer pixels, long pts, int width, int height, int rotation, int pixelFormat,
                int byteLength, String name, int readType, int captureTexture) {
            byte[] copy = new byte[byteLength];
            pixels.get(copy);
            sReads.add(new Read(name, pts, copy, readType, captureTexture));
            return true;
        }

        @Override
        public void onSnapShotFinished(Bitmap bitmap, long pts) {
            sSnapshots.add(bitmap);
        }
    }

    static LMVRenderer sRenderer;
    static byte[] sInput;

    /** RGBA rows, first row first: the upper half TOP, the lower half BOTTOM. */
    static byte[] halves() {
        byte[] rgba = new byte[SIZE * SIZE * 4];
        for (int y = 0; y < SIZE; ++y) {
            int argb = y < SIZE / 2 ? TOP : BOTTOM;
            for (int x = 0; x < SIZE; ++x) {
                int at = (y * SIZE + x) * 4;
                rgba[at] = (byte) (argb >> 16);
                rgba[at + 1] = (byte) (argb >> 8);
                rgba[at + 2] = (byte) argb;
                rgba[at + 3] = (byte) (argb >>> 24);
            }
        }
        return rgba;
    }

    static byte[] inverted(byte[] rgba) {
        byte[] out = rgba.clone();
        for (int i = 0; i < out.length; ++i) {
            if (i % 4 != 3) out[i] = (byte) (255 - (out[i] & 0xff));
        }
        return out;
    }

    static ByteBuffer direct(byte[] bytes) {
        ByteBuffer buffer = ByteBuffer.allocateDirect(bytes.length);
        buffer.put(bytes).flip();
        return buffer;
    }

    static byte[] readTexture(int texture, int width, int height) {
        ByteBuffer pixels = ByteBuffer.allocateDirect(width * height * 4);
        sRenderer.nativeRunSyncOnRenderContext(() -> HostGL.readTexture(texture, width, height, pixels));
        byte[] bytes = new byte[pixels.capacity()];
        pixels.get(bytes);
        return bytes;
    }

    /** Reader creation is posted to the render thread: a job behind it has seen it done. */
    static void flush() {
        sRenderer.nativeRunSyncOnRenderContext(() -> {});
    }

    static List<Read> frame(long pts) {
        sReads.clear();
        sSnapshots.clear();
        sRenderer.nativeUpdateInputTexture(pts);
        return new ArrayList<>(sReads);
    }

    static void createReader(String id, int readType) {
        LMVRenderer.nativeCreatePixelReaderByPreFilterID(SIZE, SIZE, 0, 0, id, readType, 0, 0);
        flush();
    }

    static void keys() {
        sRenderer.nativeCreateInputSource(0, 0);  // a camera input: external texture
        for (String id : new String[] {"", "camera", "camerax"}) {
            LMVRenderer.nativeCreatePixelReaderByPreFilterID(4, 4, 0, 0, id, 0, 0, 0);
        }
        flush();  // the render thread logs the creations; the log switches are set while it is idle
        TestHost.captureLog();
        LMVRenderer.nativeCreatePixelReaderByPreFilterID(4, 4, 0, 0, null, 0, 0, 0);
        TestHost.equal(":0:4x4:0;camera:0:4x4:0;camerax:1:4x4:0;", RendererProbe.readers(),
                "the input's texture type for \"\" and \"camera\" only");
        LMVRenderer.nativeSetPixelReaderRotationByPixelInfo(4, 4, 0, 0, "camerax", 2, 0);
        LMVRenderer.nativeSetPixelReaderRotationByPixelInfo(4, 4, 0, 0, "camera", 3, 1);  // another read type
        TestHost.equal(":0:4x4:0;camera:0:4x4:0;camerax:1:4x4:2;", RendererProbe.readers(), "only the matching reader turns");
        LMVRenderer.nativeSetPixelReaderRotation(1);
        LMVRenderer.nativeDestroyPixelReaderByPreFilterID(4, 4, 0, 0, "camera", 0);
        LMVRenderer.nativeDestroyPixelReaderByPreFilterID(4, 4, 0, 0, null, 0);
        TestHost.equal(":0:4x4:1;camerax:1:4x4:1;", RendererProbe.readers(), "every reader turns; only the matching one goes");
        EngineContentTest.expectLogged(TestHost.takeLog(), "null ids", "the pre-filter id is null, skipped");
        LMVRenderer.nativeDestroyAllPixelReader();
        TestHost.equal("", RendererProbe.readers(), "all readers gone");
    }

    static void setUpFrames() {
        long input = sRenderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, SIZE, SIZE);
        int texture = sRenderer.nativeGetTextureId(input);
        sInput = halves();
        ByteBuffer pixels = direct(sInput);
        sRenderer.nativeRunSyncOnRenderContext(() -> HostGL.uploadTexture(texture, SIZE, SIZE, pixels));
        sRenderer.nativeCreateInputSource(0, 1);
        sRenderer.nativeSetInputTexture(HostGL.GL_TEXTURE_2D, texture, SIZE, SIZE);
        sRenderer.nativeAddOutputSurface(new Surface(3, SIZE, SIZE), SIZE, SIZE, 0, 1);
        sRenderer.nativeConnectCameraWithTarget();
    }

    static void snapshots() {
        Bitmap a = Bitmap.createBitmap(SIZE, SIZE, Bitmap.Config.ARGB_8888);
        Bitmap b = Bitmap.createBitmap(SIZE, SIZE, Bitmap.Config.ARGB_8888);
        Bitmap c = Bitmap.createBitmap(SIZE, SIZE, Bitmap.Config.ARGB_8888);
        for (Bitmap bitmap : new Bitmap[] {a, b, c}) LMVRenderer.nativeSetSnapShotPic(bitmap, SIZE, SIZE);
        frame(1);
        TestHost.check(sSnapshots.size() == 1 && sSnapshots.get(0) == b, "the second bitmap is reported: " + sSnapshots);
        TestHost.equal(Integer.toHexString(TOP), Integer.toHexString(b.getPixel(0, 0)), "snapshot top row first");
        TestHost.equal(Integer.toHexString(BOTTOM), Integer.toHexString(b.getPixel(SIZE - 1, SIZE - 1)),
                "snapshot bottom row last");
        TestHost.equal(0, a.getPixel(0, 0) | c.getPixel(0, 0), "the first and third bitmaps stay empty");

        TestHost.captureLog();
        Bitmap small = Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888);
        Bitmap padded = Bitmap.createPaddedBitmap(SIZE, SIZE, Bitmap.Config.ARGB_8888, SIZE * 4 + 16);
        Bitmap[] refused = {small, padded};
        for (Bitmap bitmap : refused) {
            LMVRenderer.nativeSetSnapShotPic(bitmap, bitmap.getWidth(), bitmap.getHeight());
            frame(2);
            TestHost.equal(Collections.singletonList(null), new ArrayList<>(sSnapshots),
                    bitmap.getWidth() + "x" + bitmap.getHeight() + " rows " + bitmap.getRowBytes() + ": reported null");
            TestHost.equal(0, bitmap.getPixel(0, 0), "the refused bitmap is untouched");
        }
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "other size", "the bitmap is 4x4, the frame 8x8");
        EngineContentTest.expectLogged(log, "padded rows", "is not packed RGBA_8888");
        LMVRenderer.nativeSetSnapShotPic(null, SIZE, SIZE);
        EngineContentTest.expectLogged(TestHost.takeLog(), "null bitmap", "nativeSetSnapShotPic, the bitmap is null");
    }

    static void readers() {
        TestHost.check(RendererProbe.insertInvertFilter(), "invert filter in the pipeline");
        createReader("camera", 0);
        createReader("target", 0);
        List<Read> reads = frame(10);
        TestHost.equal(2, reads.size(), "one read-back per reader");
        TestHost.equal(10L, reads.get(0).pts(), "the input's frame carries its time stamp");
        for (Read read : reads) {
            byte[] expected = read.name().equals("target") ? inverted(sInput) : sInput;
            TestHost.check(Arrays.equals(expected, read.pixels()), read.name() + " reader holds its frame");
            TestHost.equal(-1, read.capture(), read.name() + " read type 0: no capture texture");
        }

        LMVRenderer.nativePauseRender();
        TestHost.equal(0, frame(11).size(), "paused: no read-back");
        LMVRenderer.nativeResumeRender();
        TestHost.equal(2, frame(12).size(), "resumed");
        LMVRenderer.nativeDestroyAllPixelReader();
    }

    static void dumps() throws Exception {
        Path folder = Files.createTempDirectory("dumps").resolve("nested/img");
        RendererProbe.setDumpFolder(folder.toString());
        createReader("camera", 0);
        LMVRenderer.nativeSetIsDumpAlgoPixel(true);
        for (int i = 1; i <= 401; ++i) frame(100 + i);
        LMVRenderer.nativeSetIsDumpAlgoPixel(false);
        List<String> names;
        try (Stream<Path> files = Files.list(folder)) {
            names = files.map(file -> file.getFileName().toString()).sorted().collect(Collectors.toList());
        }
        TestHost.equal(List.of("dump_img_200", "dump_img_400"), names, "dumps only at the 200th and 400th");
        for (String name : names) {
            TestHost.check(Arrays.equals(sInput, Files.readAllBytes(folder.resolve(name))), name + " holds the frame");
        }
        LMVRenderer.nativeDestroyAllPixelReader();
    }

    static void captures() throws Exception {
        createReader("camera", 1);
        List<Integer> names = new ArrayList<>();
        for (int i = 0; i < 10; ++i) names.add(frame(200 + i).get(0).capture());
        TestHost.check(names.subList(0, 9).stream().allMatch(name -> name > 0), "nine capture textures: " + names);
        TestHost.equal(10L, names.stream().distinct().count(), "each its own texture, then -1: " + names);
        TestHost.equal(-1, names.get(9), "the tenth is not made");
        TestHost.equal(9, RendererProbe.captureTextureCount(), "nine held");
        TestHost.check(Arrays.equals(sInput, readTexture(names.get(0), SIZE, SIZE)), "a capture texture holds its frame");

        LMVRenderer.nativeClearCaptureData();
        TestHost.equal(0, RendererProbe.captureTextureCount(), "cleared");
        TestHost.check(frame(220).get(0).capture() > 0, "capture textures again after the clear");
        LMVRenderer.nativeDestroyAllPixelReader();
        LMVRenderer.nativeClearCaptureData();

        // A capture texture takes four bytes a pixel: three-channel and YUV reads hold fewer.
        for (int format : new int[] {2, 3, 5, 8}) {
            LMVRenderer.nativeCreatePixelReaderByPreFilterID(SIZE, SIZE, 0, format, "camera", 1, 0, 0);
            flush();
            List<Read> reads = frame(230 + format);
            TestHost.equal(1, reads.size(), "format " + format + ": read back");
            TestHost.equal(-1, reads.get(0).capture(), "format " + format + ": no capture texture");
            LMVRenderer.nativeDestroyAllPixelReader();
        }
        TestHost.equal(0, RendererProbe.captureTextureCount(), "none made from other formats");
        createReader("camera", 1);

        // Java threads clear while the render thread adds.
        Thread clearer = EngineContentTest.start(() -> {
            for (int i = 0; i < 2000; ++i) {
                LMVRenderer.nativeClearCaptureData();
                LMVRenderer.nativeSetCaptureData(i);
            }
        });
        for (int i = 0; i < 100; ++i) frame(300 + i);
        clearer.join();
        LMVRenderer.nativeClearCaptureData();
        LMVRenderer.nativeDestroyAllPixelReader();
    }

    static void copyBytebuffer() {
        ByteBuffer source = direct(new byte[] {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        byte[] target = new byte[16];
        TestHost.captureLog();  // which switches the log levels back to their defaults
        LogUtil.nativeSetEngineLogLevel(LogUtil.LEVEL_WARN, true);
        int[][] refused = {{4, 8}, {-1, 2}, {2, -1}, {Integer.MAX_VALUE, 2}, {2, Integer.MAX_VALUE}};
        for (int[] range : refused) {
            LMVRenderer.nativeCopyBytebuffer(source, target, range[0], range[1]);
            String log = TestHost.takeLog();
            EngineContentTest.expectLogged(log, "offset " + range[0] + " length " + range[1],
                    "In nativeCopyBytebuffer, index out of range!");
        }
        LMVRenderer.nativeCopyBytebuffer(ByteBuffer.wrap(new byte[10]), target, 0, 4);
        EngineContentTest.expectLogged(TestHost.takeLog(), "heap buffer", "In nativeCopyBytebuffer, index out of range!");
        TestHost.check(Arrays.equals(new byte[16], target), "refused copies write nothing");
        LMVRenderer.nativeCopyBytebuffer(source, target, 2, 8);
        TestHost.equal("[0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0]", Arrays.toString(target),
                "the first bytes land at the offset");
    }

    static String png(Path folder, String name, int size, int argb) throws Exception {
        BufferedImage image = new BufferedImage(size, size, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) image.setRGB(x, y, argb);
        }
        File file = folder.resolve(name).toFile();
        ImageIO.write(image, "png", file);
        return file.getPath();
    }

    static void upload() throws Exception {
        Path folder = Files.createTempDirectory("upload");
        String fits = png(folder, "fits.png", 4, 0xff336699);
        String small = png(folder, "small.png", 2, 0xffffffff);
        long handle = sRenderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, 4, 4);
        LMVRenderer.nativeUploadPixelToTextureFromPath(handle, fits);
        int texture = sRenderer.nativeGetTextureId(handle);
        byte[] uploaded = readTexture(texture, 4, 4);
        TestHost.equal("[51, 102, -103, -1]", Arrays.toString(Arrays.copyOf(uploaded, 4)), "the image is in the texture");

        TestHost.captureLog();
        LMVRenderer.nativeUploadPixelToTextureFromPath(handle, small);
        LMVRenderer.nativeUploadPixelToTextureFromPath(handle, null);
        sRenderer.nativeGetTextureId(handle);
        TestHost.check(Arrays.equals(uploaded, readTexture(texture, 4, 4)), "another size or no path: no change");
        sRenderer.nativeReturnTexture(handle);
        LMVRenderer.nativeUploadPixelToTextureFromPath(handle, fits);
        LMVRenderer.nativeUploadPixelToTextureFromPath(12345, fits);
        String log = TestHost.takeLog();
        EngineContentTest.expectLogged(log, "another size", "the image is 2x2, the texture 4x4 RGBA, not uploaded");
        EngineContentTest.expectLogged(log, "null path", "nativeUploadPixelToTextureFromPath: the path is null");
        TestHost.check(log.split("Damn it! TextureObject is null!!", -1).length == 3, "given back and unknown: refused\n" + log);
    }

    public static void main(String[] args) throws Exception {
        EngineContentTest.startWatchdog();
        sRenderer = new LMVRenderer();
        sRenderer.setListener(new Recorder());
        TestHost.check(sRenderer.nativeContextInit(0, LMVRenderer.VERSION), "render context");
        keys();
        setUpFrames();
        snapshots();
        readers();
        dumps();
        captures();
        copyBytebuffer();
        upload();
        LMVRenderer.nativeReleasePipeline();
        sRenderer.nativeContextDestroy();
        TestHost.finish();
    }
}

package com.vantrel.ar.lumivo.tests;

import android.graphics.Bitmap;
import android.view.Surface;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.HostGL;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/** Whole frames driven from Java: input texture in, output texture and read-back out. */
public final class RendererFrameTest {
    private static final int SIZE = 32;

    /** Records the callbacks in the order they arrive. */
    private static final class Recorder implements LMVRenderer.Listener {
        final List<String> events = Collections.synchronizedList(new ArrayList<>());
        volatile byte[] lastPixels;
        volatile Thread callbackThread;

        @Override
        public void onFrameRenderStarted(long pts) {
            callbackThread = Thread.currentThread();
            events.add("started " + pts);
        }

        @Override
        public void onFrameRenderFinished(long pts) {
            events.add("finished " + pts);
        }

        @Override
        public boolean onPixelRead(ByteBuffer pixels, long pts, int width, int height, int rotation,
                int pixelFormat, int byteLength, String name, int readType, int captureTexture) {
            byte[] copy = new byte[byteLength];
            pixels.get(copy);
            lastPixels = copy;
            events.add("pixels " + pts + " " + width + "x" + height + " " + name);
            return true;
        }
    }

    static ByteBuffer pattern(int seed) {
        ByteBuffer image = ByteBuffer.allocateDirect(SIZE * SIZE * 4);
        for (int y = 0; y < SIZE; y++) {
            for (int x = 0; x < SIZE; x++) {
                image.put((byte) (x * 7 + seed)).put((byte) (y * 7)).put((byte) 100).put((byte) 255);
            }
        }
        image.flip();
        return image;
    }

    static byte[] bytes(ByteBuffer buffer) {
        byte[] copy = new byte[buffer.remaining()];
        buffer.duplicate().get(copy);
        return copy;
    }

    static byte[] flipRows(byte[] rows) {
        byte[] out = new byte[rows.length];
        int stride = SIZE * 4;
        for (int y = 0; y < SIZE; y++) {
            System.arraycopy(rows, y * stride, out, (SIZE - 1 - y) * stride, stride);
        }
        return out;
    }

    public static void main(String[] args) throws Exception {
        LMVRenderer renderer = new LMVRenderer();
        Recorder recorder = new Recorder();
        renderer.setListener(recorder);
        Check.that(renderer.nativeContextInit(0, LMVRenderer.VERSION), "set-up");

        renderer.nativeUpdateInputTexture(1);
        Check.that(recorder.events.isEmpty(), "no callbacks before an input source exists");

        long inputHandle = renderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, SIZE, SIZE);
        long outputHandle = renderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, SIZE, SIZE);
        Check.that(inputHandle != 0 && outputHandle != 0, "textures are handed out");
        int input = renderer.nativeGetTextureId(inputHandle);
        int output = renderer.nativeGetTextureId(outputHandle);
        Check.that(input > 0 && output > 0 && input != output, "textures get GL names");
        ByteBuffer image = pattern(0);
        renderer.nativeRunSyncOnRenderContext(() -> HostGL.uploadTexture(input, SIZE, SIZE, image));

        renderer.nativeCreateInputSource(0, 1);
        boolean thrown = false;
        try {
            renderer.nativeSetInputTexture(HostGL.GL_TEXTURE_EXTERNAL_OES, input, SIZE, SIZE);
        } catch (IllegalArgumentException expected) {
            thrown = true;
        }
        Check.that(thrown, "a mismatched input target raises IllegalArgumentException");
        LMVRenderer.nativeCreatePixelReaderByPreFilterID(SIZE, SIZE, 0, 0, "camera", 0, 0, 0);
        renderer.nativeUpdateInputTexture(10);
        Check.that(recorder.lastPixels == null, "the refused texture was not taken: nothing to read back");

        renderer.nativeSetInputTexture(HostGL.GL_TEXTURE_2D, input, SIZE, SIZE);
        String textureTarget = renderer.nativeAddOutputTexture(HostGL.GL_TEXTURE_2D, output, SIZE, SIZE, 0, 1);
        Check.that(!textureTarget.isEmpty(), "the output texture has an id");
        Surface surface = new Surface(11, SIZE, SIZE);
        String surfaceTarget = renderer.nativeAddOutputSurface(surface, SIZE, SIZE, 0, 1);
        Check.that(!surfaceTarget.isEmpty() && !surfaceTarget.equals(textureTarget), "the output surface has its own id");
        Check.equal(surfaceTarget, renderer.nativeAddOutputSurface(surface, SIZE, SIZE, 1, 2),
                "the same Surface keeps its target");
        renderer.nativeConnectCameraWithTarget();
        renderer.nativeSetSourceSyncProperty(true);

        recorder.events.clear();
        renderer.nativeUpdateInputTexture(1000);
        renderer.nativeSetAlgoPts(990);
        renderer.nativeUpdateInputTexture(1001);
        Check.equal(Arrays.asList("started -1", "pixels 1000 32x32 camera", "finished -1",
                "started 990", "pixels 1001 32x32 camera", "finished 990"), recorder.events,
                "callbacks arrive in order with the synchronised time stamp");
        Check.that(Arrays.equals(bytes(image), recorder.lastPixels), "the read-back holds the input frame");

        ByteBuffer drawn = ByteBuffer.allocateDirect(SIZE * SIZE * 4);
        renderer.nativeRunSyncOnRenderContext(() -> {
            Check.that(Thread.currentThread() == recorder.callbackThread, "Runnables run on the render thread");
            HostGL.readTexture(output, SIZE, SIZE, drawn);
        });
        Check.that(Arrays.equals(flipRows(bytes(image)), bytes(drawn)), "the output texture shows the frame upright");

        // A camera-like external texture through an input source of the OES kind.
        ByteBuffer second = pattern(50);
        renderer.nativeRunSyncOnRenderContext(() -> HostGL.uploadTexture(input, SIZE, SIZE, second));
        int[] external = new int[1];
        renderer.nativeRunSyncOnRenderContext(() -> external[0] = HostGL.makeExternalTexture(input));
        Check.that(external[0] != 0, "an external texture is made");
        LMVRenderer.nativeDestroyAllPixelReader();
        renderer.nativeCreateInputSource(0, 0);
        LMVRenderer.nativeCreatePixelReaderByPreFilterID(SIZE, SIZE, 0, 0, "camera", 0, 0, 0);
        renderer.nativeSetInputTexture(HostGL.GL_TEXTURE_EXTERNAL_OES, external[0], SIZE, SIZE);
        renderer.nativeUpdateTextureMatrix(new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        renderer.nativeUpdateTextureMatrix(new float[9]);
        renderer.nativeUpdateInputTexture(2000);
        Check.that(Arrays.equals(bytes(second), recorder.lastPixels), "the external texture is sampled");

        Bitmap bitmap = Bitmap.createBitmap(2, 2, Bitmap.Config.ARGB_8888);
        bitmap.setPixel(1, 0, 0xff102030);
        Check.equal(0xff102030, bitmap.getPixel(1, 0), "the bitmap stand-in keeps pixels");

        LMVRenderer.nativeDestroyAllPixelReader();
        renderer.nativeRemoveOutputTargetByAddr(surfaceTarget);
        renderer.nativeRemoveOutputAllTarget();
        renderer.nativeDestroyInputSource();
        renderer.nativeRunSyncOnRenderContext(() -> HostGL.deleteExternalTexture(external[0]));
        renderer.nativeReturnTexture(inputHandle);
        renderer.nativeReturnTexture(outputHandle);
        renderer.nativeContextDestroy();
        Check.finish("RendererFrameTest");
    }
}

package com.vantrel.ar.lumivo.host;

import android.view.Surface;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.nio.ByteBuffer;

/**
 * The renderer's side of the demo, as an application sets it up: the input texture and its input
 * source, an output texture and an output surface, all made before a case loads (the case's
 * camera connection needs the source); once the case has loaded, a read-back of each frame; then
 * one frame at a time through the pipeline. Close it to take it all down again.
 */
public final class DemoPipeline implements AutoCloseable {
    private static final int GL_TEXTURE_2D = HostGL.GL_TEXTURE_2D;
    private static final int FILL_MODE_FIT = 1;
    private static final int INPUT_2D = 1;

    private final LMVRenderer renderer;
    private final int width;
    private final int height;
    private final long inputHandle;
    private final long outputHandle;
    private final int inputTexture;
    private final Callbacks callbacks = new Callbacks();
    private boolean reading;

    /** Keeps the last read-back. */
    private static final class Callbacks implements LMVRenderer.Listener {
        volatile byte[] pixels;

        @Override
        public boolean onPixelRead(ByteBuffer buffer, long pts, int w, int h, int rotation, int pixelFormat,
                int byteLength, String name, int readType, int captureTexture) {
            byte[] copy = new byte[byteLength];
            buffer.get(copy);
            pixels = copy;
            return true;
        }
    }

    public DemoPipeline(LMVRenderer renderer, int width, int height) {
        this.renderer = renderer;
        this.width = width;
        this.height = height;
        renderer.setListener(callbacks);
        inputHandle = renderer.nativeFetchTexture(GL_TEXTURE_2D, width, height);
        outputHandle = renderer.nativeFetchTexture(GL_TEXTURE_2D, width, height);
        inputTexture = renderer.nativeGetTextureId(inputHandle);
        int outputTexture = renderer.nativeGetTextureId(outputHandle);
        renderer.nativeCreateInputSource(0, INPUT_2D);
        renderer.nativeSetInputTexture(GL_TEXTURE_2D, inputTexture, width, height);
        renderer.nativeAddOutputTexture(GL_TEXTURE_2D, outputTexture, width, height, 0, FILL_MODE_FIT);
        renderer.nativeAddOutputSurface(new Surface(1, width, height), width, height, 0, FILL_MODE_FIT);
    }

    /**
     * Once the case has loaded: the camera goes straight to the outputs unless the case wired an
     * output filter, and each frame is read back after the filters, what goes to the outputs
     * ({@code filtered}: the case made some), or from the camera. Returns where frames are read.
     */
    public String startReading(boolean filtered) {
        renderer.nativeConnectCameraWithTarget();
        String at = filtered ? "target" : "camera";
        LMVRenderer.nativeCreatePixelReaderByPreFilterID(width, height, 0, 0, at, 0, 0, 0);
        reading = true;
        return at;
    }

    /** Ends the read-back of the case that played; the next case starts its own. */
    public void stopReading() {
        if (reading) {
            LMVRenderer.nativeDestroyAllPixelReader();
            reading = false;
        }
    }

    /**
     * One frame of {@code pixels} (RGBA, first row first) at {@code pts}; what came back, RGBA
     * first row first, or null when the frame did not come back.
     */
    public byte[] render(ByteBuffer pixels, long pts) {
        boolean[] uploaded = new boolean[1];
        renderer.nativeRunSyncOnRenderContext(
                () -> uploaded[0] = HostGL.uploadTexture(inputTexture, width, height, pixels));
        if (!uploaded[0]) {
            return null;
        }
        callbacks.pixels = null;
        renderer.nativeUpdateInputTexture(pts);
        return callbacks.pixels;
    }

    @Override
    public void close() {
        stopReading();
        renderer.nativeRemoveOutputAllTarget();
        renderer.nativeDestroyInputSource();
        renderer.nativeReturnTexture(inputHandle);
        renderer.nativeReturnTexture(outputHandle);
    }
}

package com.vantrel.ar.lumivo.core.renderer;

import android.graphics.Bitmap;
import android.view.Surface;
import java.io.File;
import java.nio.ByteBuffer;

/**
 * Host stand-in of the application's renderer: the natives the GL runtime implements and the
 * methods it calls back on this object. The callbacks are forwarded to a {@link Listener}.
 */
public class LMVRenderer {
    /** The version this Java side was built for; the native library refuses work on a mismatch. */
    public static final String VERSION = "4.10.0";

    /** Receives what the native side calls back, on the thread it calls from. */
    public interface Listener {
        default void onFrameRenderStarted(long pts) {}

        default void onFrameRenderFinished(long pts) {}

        default boolean onPixelRead(ByteBuffer pixels, long pts, int width, int height, int rotation,
                int pixelFormat, int byteLength, String name, int readType, int captureTexture) {
            return false;
        }

        default void onSnapShotFinished(Bitmap bitmap, long pts) {}
    }

    static {
        loadLibraries();
    }

    private volatile Listener mListener = new Listener() {};

    /**
     * Loads the native libraries from the folder named by the system property "lumivo.lib.dir"
     * (the build folder), where Android would find them on the library path. The renderer's
     * natives live in libkiln and, for those that need the engine, in libstratum.
     */
    public static void loadLibraries() {
        String dir = System.getProperty("lumivo.lib.dir");
        if (dir == null) {
            throw new IllegalStateException("set -Dlumivo.lib.dir to the folder holding libkiln.so");
        }
        for (String name : new String[] {"libkiln.so", "libstratum.so", "liblumivohost.so"}) {
            File file = new File(dir, name);
            if (file.exists()) {
                System.load(file.getAbsolutePath());
            }
        }
    }

    public void setListener(Listener listener) {
        mListener = listener != null ? listener : new Listener() {};
    }

    // Context.
    public native boolean nativeContextInit(long sharedEglContext, String version);

    public native long nativeGetEGLContext();

    public native void nativeContextDestroy();

    public native void nativeBindTargetSurface(Surface surface);

    public native void nativeSwapBuffer();

    public native void nativeRunSyncOnRenderContext(Runnable runnable);

    public native void nativeRunSyncOnIOContext(Runnable runnable);

    // Input source.
    public native void nativeCreateInputSource(int rotation, int textureType);

    public native void nativeCreateSyncInputSource(int rotation, int textureType);

    public native void nativeSetInputSourceRotation(int rotation);

    public native void nativeDestroyInputSource();

    public native void nativeSetSourceSyncProperty(boolean on);

    public native void nativeSetInputTexture(int target, int textureId, int width, int height);

    public native void nativeUpdateTextureMatrix(float[] matrix);

    public native void nativeSetAlgoPts(long pts);

    public native void nativeSetIsRender(boolean on);

    public native void nativeUpdateInputTexture(long pts);

    // Textures handed to Java.
    public native long nativeFetchTexture(int target, int width, int height);

    public native int nativeGetTextureId(long texture);

    public native void nativeReturnTexture(long texture);

    // Outputs.
    public native String nativeAddOutputTexture(int target, int textureId, int width, int height,
            int rotation, int fillMode);

    public native String nativeAddOutputSurface(Surface surface, int width, int height, int rotation,
            int fillMode);

    public native void nativeUpdateOutputSurfaceRotation(String id, int rotation);

    public native void nativeRemoveOutputTargetByAddr(String id);

    public native void nativeRemoveOutputAllTarget();

    public native void nativeConnectCameraWithTarget();

    // Natives of the engine library (libstratum).
    public static native void nativeSetIsDumpAlgoPixel(boolean on);

    /** The next frame of the first window output is copied into the bitmap (see onSnapShotFinished). */
    public static native void nativeSetSnapShotPic(Bitmap bitmap, int width, int height);

    public static native void nativeSetPixelReaderRotation(int rotation);

    /**
     * A read-back of width x height frames taken after the named filter ("" or "camera": the input,
     * "target": what goes to the outputs), made on the render thread after this returns. Read type
     * 1 also makes a capture texture of each frame. The two floats are not used.
     */
    public static native void nativeCreatePixelReaderByPreFilterID(int width, int height, int rotation,
            int pixelFormat, String preFilterId, int readType, float unusedX, float unusedY);

    public static native void nativeDestroyAllPixelReader();

    public static native void nativeDestroyPixelReaderByPreFilterID(int width, int height, int rotation,
            int pixelFormat, String preFilterId, int readType);

    public static native void nativeSetPixelReaderRotationByPixelInfo(int width, int height, int rotation,
            int pixelFormat, String preFilterId, int newRotation, int readType);

    public static native void nativeLoadDefaultFilterLuaPath(String path);

    public static native void nativeUploadPixelToTextureFromPath(long texture, String path);

    /** Runs the text in the template's script and then sends bridge message 12. */
    public static native void nativeRunLuaScriptStr(String script);

    public static native void nativeReleaseEffectFilterRegisterHelper();

    public static native void nativeSetCaptureData(int textureId);

    public static native void nativeClearCaptureData();

    public static native void nativeContextPurge();

    public static native void nativeReleasePipeline();

    public static native void nativePauseRender();

    public static native void nativeResumeRender();

    public static native void nativeCopyBytebuffer(ByteBuffer source, byte[] target, int offset, int length);

    // Called back by the native side.
    private void onFrameRenderStarted(long pts) {
        mListener.onFrameRenderStarted(pts);
    }

    private void onFrameRenderFinished(long pts) {
        mListener.onFrameRenderFinished(pts);
    }

    private boolean pixelReadCallback(ByteBuffer pixels, long pts, int width, int height, int rotation,
            int pixelFormat, int byteLength, String name, int readType, int captureTexture) {
        return mListener.onPixelRead(pixels, pts, width, height, rotation, pixelFormat, byteLength, name,
                readType, captureTexture);
    }

    private void onSnapShotFinished(Bitmap bitmap, long pts) {
        mListener.onSnapShotFinished(bitmap, pts);
    }
}

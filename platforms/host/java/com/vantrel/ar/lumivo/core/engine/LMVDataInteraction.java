package com.vantrel.ar.lumivo.core.engine;

import java.nio.ByteBuffer;

/**
 * Receives the engine's platform requests (video and web-view frames, preferences, the end of an
 * interaction) on engine threads and forwards them to a {@link Handler}. Preferences default to an
 * in-memory store.
 */
public class LMVDataInteraction {
    /** What the engine asks of the application; called on engine threads. */
    public interface Handler {
        default void updateVideoFrame(String path, int frame, String key, String extra) {}

        default boolean updateWebViewFrame(int texture, int frame) {
            return true;
        }

        void setValue(int type, String key, String value);

        String getValue(int type, String key);

        default void onInteractionFinish(float x, float y, float z) {}
    }

    /** A mask the engine may fill for the application. */
    public ByteBuffer mMaskBuffer;

    private volatile Handler mHandler;

    static {
        NativeLibraries.load();
    }

    public LMVDataInteraction(Handler handler) {
        mHandler = handler;
    }

    /** Hands this object to the engine, which passes it back with every callback. */
    public void setup() {
        nativeSetup(this);
    }

    public static native void nativeSetup(Object object);

    /** Hands the face result of an algorithm record (0: no face) to the landmark store. */
    public static native void nativeSetFaceLandMark(long handle, int value);

    public static native void nativeSetFaceLandMarkFrameAcheMode(int mode);

    public static native void nativeAddAlgoType(int[] types, int mode);

    public static native void nativeRemoveAlgoType(int[] types);

    public static native void nativeClearAlgoCache();

    public static native void nativeSetAlgoHandle(long handle);

    public static native void nativeReleaseALgoCacheInstance();

    public static native void nativeSetAlgoDataHandle(long handle);

    /** Uploads {@link #mMaskBuffer} (width x height bytes) as the mask texture. */
    public native void nativeUpdateAlgoDataToNode(int width, int height);

    public static native boolean nativeIsAppControllerInterrupt();

    /**
     * A face record of the points (x, y pairs) for driving face features without a tracker: a new
     * one for handle 0, else the mock record at the handle, rewritten. Returns its address.
     */
    public static native long nativeMockFaceAlgoHandle(long handle, float[] points);

    /** Frees a record made by {@link #nativeMockFaceAlgoHandle}. */
    public static native void nativeDestoryMockFaceAlgoHandle(long handle);

    public static native void onGestureUpdateNative(int type, long time, int id1, float x1, float y1, float p1,
            float q1, int id2, float x2, float y2, float p2, float q2, int swipeDirection, float angle,
            boolean flag);

    public static native void onTouchUpdateNative(int touchId, float x, float y, float deltaX, float deltaY,
            long time, int phase, float pressure);

    public static void updateVideoFrame(Object self, String path, int frame, String key, String extra) {
        ((LMVDataInteraction) self).mHandler.updateVideoFrame(path, frame, key, extra);
    }

    public static boolean updateWebViewFrame(Object self, int texture, int frame) {
        return ((LMVDataInteraction) self).mHandler.updateWebViewFrame(texture, frame);
    }

    public static void setValue(Object self, int type, String key, String value) {
        ((LMVDataInteraction) self).mHandler.setValue(type, key, value);
    }

    public static String getValue(Object self, int type, String key) {
        return ((LMVDataInteraction) self).mHandler.getValue(type, key);
    }

    public static void onInteractionFinish(Object self, float x, float y, float z) {
        ((LMVDataInteraction) self).mHandler.onInteractionFinish(x, y, z);
    }
}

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

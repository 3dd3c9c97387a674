package com.vantrel.ar.lumivo.host;

import java.nio.ByteBuffer;

/**
 * GL helpers of the host: the Java side of a device draws the camera into its textures itself, this
 * stand-in hands pixels over instead. Every method must run on the render thread, that is inside a
 * Runnable given to {@code LMVRenderer.nativeRunSyncOnRenderContext}.
 */
public final class HostGL {
    public static final int GL_TEXTURE_2D = 3553;
    public static final int GL_TEXTURE_EXTERNAL_OES = 36197;

    private HostGL() {}

    /** Fills a 2D texture with RGBA bytes (a direct buffer, first row first). */
    public static native boolean uploadTexture(int texture, int width, int height, ByteBuffer rgba);

    /** An external (camera-like) texture showing the given 2D texture; 0 when none can be made. */
    public static native int makeExternalTexture(int texture2d);

    public static native void deleteExternalTexture(int externalTexture);

    /** RGBA bytes of a 2D texture into a direct buffer, bottom row first. */
    public static native boolean readTexture(int texture, int width, int height, ByteBuffer rgba);
}

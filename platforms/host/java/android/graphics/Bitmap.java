package android.graphics;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Host stand-in of a bitmap: RGBA bytes, 4 per pixel, rows top first, in a direct buffer that the
 * host's AndroidBitmap functions hand to native code (fields "mWidth", "mHeight", "mBuffer").
 */
public final class Bitmap {
    public enum Config { ARGB_8888 }

    private final int mWidth;
    private final int mHeight;
    private final ByteBuffer mBuffer;

    private Bitmap(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException("width and height must be > 0");
        }
        mWidth = width;
        mHeight = height;
        mBuffer = ByteBuffer.allocateDirect(width * height * 4).order(ByteOrder.nativeOrder());
    }

    public static Bitmap createBitmap(int width, int height, Config config) {
        return new Bitmap(width, height);
    }

    public int getWidth() {
        return mWidth;
    }

    public int getHeight() {
        return mHeight;
    }

    public int getRowBytes() {
        return mWidth * 4;
    }

    public Config getConfig() {
        return Config.ARGB_8888;
    }

    /** The pixel as 0xAARRGGBB. */
    public int getPixel(int x, int y) {
        int at = (y * mWidth + x) * 4;
        int r = mBuffer.get(at) & 0xff;
        int g = mBuffer.get(at + 1) & 0xff;
        int b = mBuffer.get(at + 2) & 0xff;
        int a = mBuffer.get(at + 3) & 0xff;
        return (a << 24) | (r << 16) | (g << 8) | b;
    }

    public void setPixel(int x, int y, int argb) {
        int at = (y * mWidth + x) * 4;
        mBuffer.put(at, (byte) (argb >> 16));
        mBuffer.put(at + 1, (byte) (argb >> 8));
        mBuffer.put(at + 2, (byte) argb);
        mBuffer.put(at + 3, (byte) (argb >>> 24));
    }

    public void copyPixelsToBuffer(ByteBuffer dst) {
        ByteBuffer src = mBuffer.duplicate();
        src.clear();
        dst.put(src);
    }

    public void copyPixelsFromBuffer(ByteBuffer src) {
        ByteBuffer dst = mBuffer.duplicate();
        dst.clear();
        dst.put(src);
    }
}

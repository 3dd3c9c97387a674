package android.graphics;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Host stand-in of a bitmap: RGBA bytes, 4 per pixel (or RGB_565, 2 per pixel), rows top first and
 * "mRowBytes" apart, in a direct buffer that the host's AndroidBitmap functions hand to native
 * code (fields "mWidth", "mHeight", "mRowBytes", "mConfig", "mBuffer").
 */
public final class Bitmap {
    public enum Config {
        ARGB_8888(4, 1),
        RGB_565(2, 4);

        final int bytesPerPixel;
        /** The native format code the host's AndroidBitmap_getInfo reports ("ndkFormat"). */
        final int ndkFormat;

        Config(int bytesPerPixel, int ndkFormat) {
            this.bytesPerPixel = bytesPerPixel;
            this.ndkFormat = ndkFormat;
        }
    }

    private final int mWidth;
    private final int mHeight;
    private final int mRowBytes;
    private final Config mConfig;
    private final ByteBuffer mBuffer;

    private Bitmap(int width, int height, Config config, int rowBytes) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException("width and height must be > 0");
        }
        if (rowBytes < width * config.bytesPerPixel) {
            throw new IllegalArgumentException("rows must hold their pixels");
        }
        mWidth = width;
        mHeight = height;
        mConfig = config;
        mRowBytes = rowBytes;
        mBuffer = ByteBuffer.allocateDirect(rowBytes * height).order(ByteOrder.nativeOrder());
    }

    public static Bitmap createBitmap(int width, int height, Config config) {
        return new Bitmap(width, height, config, width * config.bytesPerPixel);
    }

    /** Host only: a bitmap whose rows are `rowBytes` apart, as padded rows of a device are. */
    public static Bitmap createPaddedBitmap(int width, int height, Config config, int rowBytes) {
        return new Bitmap(width, height, config, rowBytes);
    }

    public int getWidth() {
        return mWidth;
    }

    public int getHeight() {
        return mHeight;
    }

    public int getRowBytes() {
        return mRowBytes;
    }

    public Config getConfig() {
        return mConfig;
    }

    /** The pixel as 0xAARRGGBB. */
    public int getPixel(int x, int y) {
        int at = y * mRowBytes + x * mConfig.bytesPerPixel;
        if (mConfig == Config.RGB_565) {
            int v = mBuffer.getShort(at) & 0xffff;
            return 0xff000000 | (((v >> 11) * 255 / 31) << 16) | ((((v >> 5) & 63) * 255 / 63) << 8) | ((v & 31) * 255 / 31);
        }
        int r = mBuffer.get(at) & 0xff;
        int g = mBuffer.get(at + 1) & 0xff;
        int b = mBuffer.get(at + 2) & 0xff;
        int a = mBuffer.get(at + 3) & 0xff;
        return (a << 24) | (r << 16) | (g << 8) | b;
    }

    public void setPixel(int x, int y, int argb) {
        int at = y * mRowBytes + x * mConfig.bytesPerPixel;
        if (mConfig == Config.RGB_565) {
            mBuffer.putShort(at, (short) (((argb >> 8) & 0xf800) | ((argb >> 5) & 0x07e0) | ((argb >> 3) & 0x1f)));
            return;
        }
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

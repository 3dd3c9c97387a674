package android.view;

/**
 * Host stand-in of a display surface: an id and a size. The host's native window layer reads the
 * three int fields by name, and the renderer keys its output surfaces by {@link #hashCode()}.
 */
public class Surface {
    private final int mId;
    private final int mWidth;
    private final int mHeight;

    public Surface(int id, int width, int height) {
        mId = id;
        mWidth = width;
        mHeight = height;
    }

    public int getId() {
        return mId;
    }

    public int getWidth() {
        return mWidth;
    }

    public int getHeight() {
        return mHeight;
    }

    @Override
    public int hashCode() {
        return mId;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof Surface && ((Surface) other).mId == mId;
    }
}

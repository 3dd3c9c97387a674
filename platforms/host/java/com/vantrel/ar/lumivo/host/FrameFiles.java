package com.vantrel.ar.lumivo.host;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import javax.imageio.ImageIO;

/** The demo's PNG files: each frame that came back, and the last input beside its output. */
final class FrameFiles {
    static final String BEFORE_AFTER = "before_after.png";

    private final File folder;
    private final int width;
    private final int height;

    FrameFiles(File folder, int width, int height) {
        this.folder = folder;
        this.width = width;
        this.height = height;
    }

    /** frame_NNNN.png of the RGBA bytes (first row first); the file written. */
    File writeFrame(int frame, byte[] rgba) throws IOException {
        File file = new File(folder, String.format("frame_%04d.png", frame));
        ImageIO.write(toImage(rgba), "png", file);
        return file;
    }

    /** before_after.png: the input on the left, what came back on the right; the file written. */
    File writeBeforeAfter(ByteBuffer input, byte[] output) throws IOException {
        byte[] before = new byte[width * height * 4];
        input.duplicate().rewind().get(before);
        BufferedImage pair = new BufferedImage(2 * width, height, BufferedImage.TYPE_INT_RGB);
        pair.createGraphics().drawImage(toImage(before), 0, 0, null);
        pair.createGraphics().drawImage(toImage(output), width, 0, null);
        File file = new File(folder, BEFORE_AFTER);
        ImageIO.write(pair, "png", file);
        return file;
    }

    /** RGBA bytes, first row first, as an image. */
    private BufferedImage toImage(byte[] rgba) {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int at = (y * width + x) * 4;
                int argb = ((rgba[at + 3] & 0xff) << 24) | ((rgba[at] & 0xff) << 16) | ((rgba[at + 1] & 0xff) << 8)
                        | (rgba[at + 2] & 0xff);
                image.setRGB(x, y, argb);
            }
        }
        return image;
    }
}

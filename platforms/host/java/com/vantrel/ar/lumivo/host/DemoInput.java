package com.vantrel.ar.lumivo.host;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * What the demo feeds the pipeline, frame by frame, in place of a camera and its face tracker:
 * the synthetic face, which drifts from frame to frame, or a still image with the landmarks a
 * file gives for it (or none). Pixels are RGBA, first row first; landmarks are x, y pairs in image
 * pixels, row r at y = r.
 */
abstract class DemoInput {
    final int width;
    final int height;

    private DemoInput(int width, int height) {
        this.width = width;
        this.height = height;
    }

    /** Fills {@code pixels} with frame {@code frame}; its landmarks, or null when it has none. */
    abstract float[] frame(int frame, ByteBuffer pixels);

    /** What the input is, for the progress lines. */
    abstract String describe();

    /**
     * Adds the head pose and face id of frame {@code frame} to the mock face record made from its
     * landmarks, where the input knows them; a still image does not.
     */
    void poseFace(long record, int frame) {}

    /** The synthetic face at width x height. */
    static DemoInput syntheticFace(int width, int height) {
        return new DemoInput(width, height) {
            private final float[] landmarks = new float[2 * SyntheticFace.LANDMARKS];

            @Override
            float[] frame(int frame, ByteBuffer pixels) {
                pixels.clear();
                if (!SyntheticFace.nativeDrawDemoFrame(width, height, frame, pixels, landmarks)) {
                    throw new IllegalStateException("no synthetic face of " + width + "x" + height);
                }
                pixels.limit(width * height * 4);
                return landmarks.clone();
            }

            @Override
            String describe() {
                return "the synthetic face";
            }

            @Override
            void poseFace(long record, int frame) {
                if (!SyntheticFace.nativePoseMockFace(record, width, height, frame)) {
                    throw new IllegalStateException("no head pose for the synthetic face's record " + record);
                }
            }
        };
    }

    /** A still image, the same every frame, with its landmarks (null for none). */
    static DemoInput still(BufferedImage image, String name, float[] landmarks) {
        // Converted once: every frame hands the pipeline the same bytes.
        byte[] rgba = new byte[image.getWidth() * image.getHeight() * 4];
        int at = 0;
        for (int y = 0; y < image.getHeight(); y++) {
            for (int x = 0; x < image.getWidth(); x++) {
                int argb = image.getRGB(x, y);
                rgba[at++] = (byte) (argb >> 16);
                rgba[at++] = (byte) (argb >> 8);
                rgba[at++] = (byte) argb;
                rgba[at++] = (byte) (argb >>> 24);
            }
        }
        return new DemoInput(image.getWidth(), image.getHeight()) {
            @Override
            float[] frame(int frame, ByteBuffer pixels) {
                pixels.clear();
                pixels.put(rgba);
                pixels.flip();
                return landmarks;
            }

            @Override
            String describe() {
                return name;
            }
        };
    }

    /**
     * The landmarks of a file of {@link SyntheticFace#LANDMARKS} lines "x y" (image pixels, row r
     * at y = r; blank lines are skipped).
     *
     * @throws IllegalArgumentException naming the line at fault
     */
    static float[] readLandmarks(Path file) throws IOException {
        List<String> lines = Files.readAllLines(file);
        float[] points = new float[2 * SyntheticFace.LANDMARKS];
        int count = 0;
        for (int i = 0; i < lines.size(); i++) {
            String line = lines.get(i).trim();
            if (line.isEmpty()) {
                continue;
            }
            String[] parts = line.split("\\s+");
            if (parts.length != 2 || count == SyntheticFace.LANDMARKS) {
                throw new IllegalArgumentException(file + ":" + (i + 1) + ": expected " + SyntheticFace.LANDMARKS
                        + " lines \"x y\"");
            }
            try {
                for (int axis = 0; axis < 2; axis++) {
                    float value = Float.parseFloat(parts[axis]);
                    if (!Float.isFinite(value)) {
                        throw new NumberFormatException(parts[axis]);
                    }
                    points[2 * count + axis] = value;
                }
            } catch (NumberFormatException e) {
                throw new IllegalArgumentException(file + ":" + (i + 1) + ": not a number: " + e.getMessage());
            }
            count++;
        }
        if (count != SyntheticFace.LANDMARKS) {
            throw new IllegalArgumentException(file + ": " + count + " landmarks, expected " + SyntheticFace.LANDMARKS);
        }
        return points;
    }
}

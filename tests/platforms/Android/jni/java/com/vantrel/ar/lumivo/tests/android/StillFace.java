package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.SyntheticFace;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.io.PrintWriter;
import java.nio.ByteBuffer;
import javax.imageio.ImageIO;

/**
 * Writes frame 0 of the synthetic face as a photo and its tracker's output would come to the demo:
 * face.png and face_landmarks.txt (190 lines "x y" in image pixels) in the given folder.
 *
 * <pre>
 * StillFace folder width height
 * </pre>
 */
public final class StillFace {
    private StillFace() {}

    public static void main(String[] args) throws IOException {
        File folder = new File(args[0]);
        int width = Integer.parseInt(args[1]);
        int height = Integer.parseInt(args[2]);
        LMVRenderer.loadLibraries();
        ByteBuffer rgba = ByteBuffer.allocateDirect(width * height * 4);
        float[] landmarks = new float[2 * SyntheticFace.LANDMARKS];
        if (!folder.isDirectory() && !folder.mkdirs()
                || !SyntheticFace.nativeDrawDemoFrame(width, height, 0, rgba, landmarks)) {
            System.err.println("StillFace: no face of " + width + "x" + height + " in " + folder);
            System.exit(1);
        }
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        for (int i = 0; i < width * height; i++) {
            int rgb = ((rgba.get(4 * i) & 0xff) << 16) | ((rgba.get(4 * i + 1) & 0xff) << 8) | (rgba.get(4 * i + 2) & 0xff);
            image.setRGB(i % width, i / width, rgb);
        }
        ImageIO.write(image, "png", new File(folder, "face.png"));
        try (PrintWriter out = new PrintWriter(new File(folder, "face_landmarks.txt"))) {
            for (int i = 0; i < SyntheticFace.LANDMARKS; i++) {
                out.println(landmarks[2 * i] + " " + landmarks[2 * i + 1]);
            }
        }
    }
}

package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

/**
 * Checks a frame that the demo wrote while playing the example case "grade" over a flat grey
 * input (128 in every channel): the grade warms the centre (red well above blue, and above the
 * input) and its vignette darkens the corners to well under the centre. A frame that shows the
 * input unchanged fails every check. Usage: GradeFrames frame.png
 */
public final class GradeFrames {
    private GradeFrames() {}

    private static int[] rgb(BufferedImage image, int x, int y) {
        int argb = image.getRGB(x, y);
        return new int[] {(argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff};
    }

    private static int sum(int[] rgb) {
        return rgb[0] + rgb[1] + rgb[2];
    }

    public static void main(String[] args) throws Exception {
        BufferedImage frame = ImageIO.read(new File(args[0]));
        if (frame == null) {
            System.err.println("cannot read " + args[0]);
            System.exit(1);
        }
        int[] centre = rgb(frame, frame.getWidth() / 2, frame.getHeight() / 2);
        int[] corner = rgb(frame, 0, 0);
        boolean warm = centre[0] - centre[2] >= 30 && centre[0] > 128;
        boolean shaded = sum(corner) * 2 < sum(centre);
        System.out.printf("centre %d,%d,%d corner %d,%d,%d%n", centre[0], centre[1], centre[2], corner[0], corner[1],
                corner[2]);
        if (!warm) System.err.println("the centre is not warmed");
        if (!shaded) System.err.println("the corners are not darkened");
        System.exit(warm && shaded ? 0 : 1);
    }
}

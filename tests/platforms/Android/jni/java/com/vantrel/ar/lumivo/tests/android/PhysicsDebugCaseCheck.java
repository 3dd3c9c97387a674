package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.PhysicsDebugWorld;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/**
 * Checks what the demo wrote of the physics_debug case: the last frame's input beside its output
 * (before_after.png), once with the wireframe debug lines and once with debug mode 0. Box and ground
 * are projected with the case's camera.
 *
 * <pre>
 * PhysicsDebugCaseCheck wireframe/before_after.png no_lines/before_after.png
 * </pre>
 *
 * With the lines, within 2 pixels of the midpoint of every edge of the box on a face turned to the
 * camera a pixel is red (the colour of a body that never sleeps), within 2 pixels of the midpoint
 * of every such edge of the ground that lies in the frame a pixel is green (a sleeping static body),
 * and the centre of the box's front face shows the background, as the output's top left corner
 * does (only the edges are drawn). Without lines no pixel of the output is red. The engine draws its
 * world larger than the frame and the frame is scaled down from it, so a line one pixel wide may
 * reach the frame dimmed: a pixel counts as red (green) when that channel shows and outweighs the
 * other two fourfold.
 */
public final class PhysicsDebugCaseCheck {
    private static final int REACH = 2;
    // Each channel of a pixel the lines leave alone stays this close to the background.
    private static final int BACKGROUND_TOLERANCE = 12;

    private static int failures;

    private PhysicsDebugCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 2) {
            System.err.println("usage: PhysicsDebugCaseCheck wireframe/before_after.png no_lines/before_after.png");
            System.exit(2);
        }
        BufferedImage lines = ImageIO.read(new File(args[0]));
        BufferedImage none = ImageIO.read(new File(args[1]));
        check(lines != null && none != null, "read both frames");
        if (lines != null && none != null) {
            checkLines(lines, args[0]);
            int red = countRed(none);
            check(red == 0, args[1] + ": no red pixel without debug lines (" + red + " found)");
        }
        if (failures > 0) {
            System.err.println("PhysicsDebugCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("PhysicsDebugCaseCheck: all checks passed");
    }

    private static void checkLines(BufferedImage pair, String name) {
        int width = pair.getWidth() / 2;
        int height = pair.getHeight();
        float half = PhysicsDebugWorld.BOX_EDGE / 2f;
        float[] boxLow = {-half, 0f, -half};
        float[] boxHigh = {half, PhysicsDebugWorld.BOX_EDGE, half};
        int boxEdges = checkEdges(pair, width, height, boxLow, boxHigh, true, name + ": box");
        check(boxEdges >= 7, name + ": " + boxEdges + " box edges face the camera and were checked");
        float side = PhysicsDebugWorld.GROUND_SIDE / 2f;
        float[] groundLow = {-side, -PhysicsDebugWorld.GROUND_THICKNESS, -side};
        float[] groundHigh = {side, 0f, side};
        int groundEdges = checkEdges(pair, width, height, groundLow, groundHigh, false, name + ": ground");
        check(groundEdges >= 2, name + ": " + groundEdges + " ground edges in the frame were checked");

        double[] front = CaseCamera.project(PhysicsDebugWorld.CAMERA, new float[] {0f, half, half}, width, height);
        int x = (int) Math.round(front[0]);
        int y = (int) Math.round(front[1]);
        int background = pair.getRGB(width + REACH, REACH);
        int output = pair.getRGB(width + x, y);
        int difference = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            difference = Math.max(difference, Math.abs(((background >> shift) & 0xff) - ((output >> shift) & 0xff)));
        }
        check(difference <= BACKGROUND_TOLERANCE, name + ": the centre of the box's front face " + hex(output)
                + " keeps the background " + hex(background));
    }

    /**
     * Checks the midpoint of every edge of the box between the corners that lies on a face turned to
     * the camera and lands inside the output; red or green lines. Gives the number of edges checked.
     */
    private static int checkEdges(BufferedImage pair, int width, int height, float[] low, float[] high, boolean red,
            String what) {
        float[] eye = PhysicsDebugWorld.CAMERA;
        int checked = 0;
        // An edge runs along one axis at one of the four corners of the other two.
        for (int axis = 0; axis < 3; axis++) {
            int a = (axis + 1) % 3;
            int b = (axis + 2) % 3;
            for (int corner = 0; corner < 4; corner++) {
                float[] mid = new float[3];
                mid[axis] = (low[axis] + high[axis]) / 2f;
                mid[a] = (corner & 1) == 0 ? low[a] : high[a];
                mid[b] = (corner & 2) == 0 ? low[b] : high[b];
                // The two faces meeting at the edge face out along a and b.
                boolean seen = (mid[a] == low[a] ? eye[a] < low[a] : eye[a] > high[a])
                        || (mid[b] == low[b] ? eye[b] < low[b] : eye[b] > high[b]);
                if (!seen) {
                    continue;
                }
                double[] pixel = CaseCamera.project(eye, mid, width, height);
                int x = (int) Math.round(pixel[0]);
                int y = (int) Math.round(pixel[1]);
                if (x < REACH || y < REACH || x >= width - REACH || y >= height - REACH) {
                    continue;
                }
                checked++;
                check(found(pair, width + x, y, red), what + " edge along axis " + axis + " at (" + x + ", " + y
                        + ") has a " + (red ? "red" : "green") + " pixel within " + REACH);
            }
        }
        return checked;
    }

    private static boolean found(BufferedImage pair, int cx, int cy, boolean red) {
        for (int y = cy - REACH; y <= cy + REACH; y++) {
            for (int x = cx - REACH; x <= cx + REACH; x++) {
                int rgb = pair.getRGB(x, y);
                if (red ? isRed(rgb) : isGreen(rgb)) {
                    return true;
                }
            }
        }
        return false;
    }

    private static int countRed(BufferedImage pair) {
        int width = pair.getWidth() / 2;
        int count = 0;
        for (int y = 0; y < pair.getHeight(); y++) {
            for (int x = width; x < 2 * width; x++) {
                count += isRed(pair.getRGB(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    private static boolean isRed(int rgb) {
        return dominates((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    }

    private static boolean isGreen(int rgb) {
        return dominates((rgb >> 8) & 0xff, (rgb >> 16) & 0xff, rgb & 0xff);
    }

    private static boolean dominates(int channel, int other, int third) {
        return channel >= 48 && 4 * other <= channel && 4 * third <= channel;
    }

    private static String hex(int rgb) {
        return String.format("#%06x", rgb & 0xffffff);
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}

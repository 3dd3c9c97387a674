package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.CaseProjection;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Checks what the demo wrote of the trail case (examples/cases/trail): 50 frames at 360x640 with
 * the scene's off-screen guidance set to work and the engine's clock stepped 33 ms a frame. The
 * script carries the box out of view at frame 10 and back at frame 30; the guidance measures the
 * box again whenever 300 ms have gathered, so the wedge shows from frame 20 to 39.
 *
 * <pre>
 * TrailCaseCheck frames-folder
 * </pre>
 *
 * <ul>
 * <li>frame 8, box in view: the road's colour at the projected waypoints of the script's road, the
 * ground's two road widths to either side of each; no wedge;
 * <li>frame 28, box out to the right: the wedge's white pixels centre within 3 px of the place the
 * guidance's steps give, computed here from the box's place, the case's camera and the
 * 720x1280 view of the screen camera;
 * <li>frame 48, box back: no wedge;
 * <li>the platform was told "show" once, then "hide" once.
 * </ul>
 */
public final class TrailCaseCheck {
    // Eye x, y, z and field of view of the scene file's camera node, which looks at the origin.
    private static final double[] CAMERA = {0, 600, 600, 60};
    // The case script's road: waypoints and half width.
    private static final double[][] ROAD = {{-150, 1, 100}, {-75, 1, -50}, {0, 1, -120}, {75, 1, -50}, {150, 1, 100}};
    private static final double ROAD_HALF_WIDTH = 12;
    private static final double[] AWAY = {1500, 30, 150};
    private static final int[] ROAD_COLOUR = {90, 90, 110};
    private static final int[] GROUND_COLOUR = {60, 160, 70};
    private static final int COLOUR_TOLERANCE = 12;
    // The wedge is white; nothing else of the scene comes near.
    private static final int WHITE = 235;
    private static final double PLACE_TOLERANCE = 3;

    // The screen camera spans twice the screen: a 360x640 frame shows a 720x1280 view.
    private static final double VIEW_WIDTH = 720;
    private static final double VIEW_HEIGHT = 1280;

    private static final String SHOW = "1901 {guidance=show}";
    private static final String HIDE = "1901 {guidance=hide}";

    private static int failures;

    private TrailCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: TrailCaseCheck frames-folder");
            System.exit(2);
        }
        BufferedImage inView = read(args[0], 8);
        BufferedImage out = read(args[0], 28);
        BufferedImage back = read(args[0], 48);
        checkRoad(inView);
        check(Wedge.of(inView).count == 0, "no wedge while the box is in view");
        Wedge wedge = Wedge.of(out);
        double[] expected = expectedWedgeCentre(out.getWidth(), out.getHeight());
        check(wedge.count > 20 && Math.hypot(wedge.x() - expected[0], wedge.y() - expected[1]) <= PLACE_TOLERANCE,
                String.format("the wedge (%d pixels) centres at (%.1f, %.1f), expected (%.1f, %.1f)", wedge.count,
                        wedge.x(), wedge.y(), expected[0], expected[1]));
        check(Wedge.of(back).count == 0, "no wedge once the box is back");
        checkMessages(Files.readAllLines(Path.of(args[0], "bridge_messages.txt")));
        if (failures > 0) {
            System.err.println("TrailCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("TrailCaseCheck: all checks passed");
    }

    private static BufferedImage read(String folder, int frame) throws IOException {
        File file = new File(folder, String.format("frame_%04d.png", frame));
        BufferedImage image = ImageIO.read(file);
        if (image == null) {
            System.err.println("TrailCaseCheck: cannot read " + file);
            System.exit(1);
        }
        return image;
    }

    /** The road's colour on each waypoint, the ground's two road widths to either side. */
    private static void checkRoad(BufferedImage frame) {
        for (int i = 0; i < ROAD.length; i++) {
            // Across the road: square to the way through the neighbouring waypoints.
            double[] before = ROAD[Math.max(i - 1, 0)];
            double[] after = ROAD[Math.min(i + 1, ROAD.length - 1)];
            double[] along = CaseProjection.normalize(new double[] {after[0] - before[0], 0, after[2] - before[2]});
            // The road ends square at its first and last waypoints: those are read a little inside.
            double inward = i == 0 ? ROAD_HALF_WIDTH / 2 : i == ROAD.length - 1 ? -ROAD_HALF_WIDTH / 2 : 0;
            double[] p = {ROAD[i][0] + along[0] * inward, ROAD[i][1], ROAD[i][2] + along[2] * inward};
            check(near(frame, project(p, frame), ROAD_COLOUR), "the road at waypoint " + i);
            double off = 4 * ROAD_HALF_WIDTH;
            for (int side = -1; side <= 1; side += 2) {
                double[] q = {p[0] - side * along[2] * off, p[1], p[2] + side * along[0] * off};
                check(near(frame, project(q, frame), GROUND_COLOUR), "the ground beside waypoint " + i);
            }
        }
    }

    private static double[] project(double[] p, BufferedImage frame) {
        return CaseProjection.project(CAMERA, p, frame.getWidth(), frame.getHeight());
    }

    private static boolean near(BufferedImage frame, double[] at, int[] colour) {
        int rgb = frame.getRGB((int) Math.round(at[0]), (int) Math.round(at[1]));
        int[] p = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
        for (int c = 0; c < 3; c++) {
            if (Math.abs(p[c] - colour[c]) > COLOUR_TOLERANCE) return false;
        }
        return true;
    }

    /**
     * Where the guidance puts the wedge's centroid for the box at {@link #AWAY}: the box's centre in
     * the camera's eye space gives the direction on the screen plane; the ray from the view's centre
     * along it meets the edge of the guidance rectangle it points at; the quad, a fifteenth of the
     * view's width high and 0.9 of that wide, lies there turned towards the direction; the wedge's
     * own centroid sits below the middle of the quad's picture.
     */
    private static double[] expectedWedgeCentre(int width, int height) {
        double[] eye = {CAMERA[0], CAMERA[1], CAMERA[2]};
        double[] forward = CaseProjection.normalize(new double[] {-eye[0], -eye[1], -eye[2]});
        double[] side = CaseProjection.normalize(CaseProjection.cross(forward, new double[] {0, 1, 0}));
        double[] up = CaseProjection.cross(side, forward);
        double[] v = {AWAY[0] - eye[0], AWAY[1] - eye[1], AWAY[2] - eye[2]};
        double ex = CaseProjection.dot(v, side);
        double ey = CaseProjection.dot(v, up);
        double planar = Math.hypot(ex, ey);
        double dx = ex / planar;
        double dy = ey / planar;

        double size = VIEW_WIDTH / 15;
        double top = VIEW_HEIGHT * 0.5 - 2.5 * size;
        double bottom = 4.5 * size - VIEW_HEIGHT * 0.5;
        double left = 0.45 * size - VIEW_WIDTH * 0.5;
        double right = VIEW_WIDTH * 0.5 - 0.45 * size;
        double a = Math.acos(dx);
        double t;
        if (dy >= 0) {
            t = a <= Math.acos(right / Math.hypot(right, top)) ? right / dx
                    : a < Math.acos(left / Math.hypot(left, top)) ? top / dy : left / dx;
        } else {
            t = a <= Math.acos(right / Math.hypot(right, bottom)) ? right / dx
                    : a < Math.acos(left / Math.hypot(left, bottom)) ? bottom / dy : left / dx;
        }
        double[] position = {dx * t, dy * t, 0};
        double alpha = Math.acos(-dy);
        double phi = dx < 0 ? -alpha : alpha;
        double h = Math.toRadians(Math.toDegrees(phi) + 180) * 0.5;
        double k = Math.sqrt(0.5);
        double[] q = {k * Math.cos(h), k * Math.sin(h), k * Math.sin(h), k * Math.cos(h)};
        // The quad lies in its x-z plane with v along +z; the wedge keeps 0.41 x <= v <= 2 x for x
        // the distance from the nearer side, which centres it at v = 1.205 / 3.
        double[] centroid = rotate(q, new double[] {0, 0, size * (1.205 / 3 - 0.5)});
        double x = position[0] + centroid[0];
        double y = position[1] + centroid[1];
        return new double[] {(x / VIEW_WIDTH + 0.5) * width, (0.5 - y / VIEW_HEIGHT) * height};
    }

    /** The vector turned by the unit quaternion (x, y, z, w). */
    private static double[] rotate(double[] q, double[] v) {
        double[] u = {q[0], q[1], q[2]};
        double[] uv = CaseProjection.cross(u, v);
        double[] uuv = CaseProjection.cross(u, uv);
        double[] out = new double[3];
        for (int i = 0; i < 3; i++) out[i] = v[i] + 2 * (q[3] * uv[i] + uuv[i]);
        return out;
    }

    private static void checkMessages(List<String> lines) {
        int show = lines.indexOf(SHOW);
        int hide = lines.indexOf(HIDE);
        check(show >= 0 && lines.lastIndexOf(SHOW) == show, "the platform was told \"show\" once");
        check(hide > show && lines.lastIndexOf(HIDE) == hide, "the platform was told \"hide\" once, after \"show\"");
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    /** The white pixels of a frame: their count and centroid. */
    private static final class Wedge {
        long count;
        double sumX;
        double sumY;

        static Wedge of(BufferedImage frame) {
            Wedge w = new Wedge();
            for (int y = 0; y < frame.getHeight(); y++) {
                for (int x = 0; x < frame.getWidth(); x++) {
                    int rgb = frame.getRGB(x, y);
                    if (((rgb >> 16) & 0xff) < WHITE || ((rgb >> 8) & 0xff) < WHITE || (rgb & 0xff) < WHITE) continue;
                    w.count++;
                    w.sumX += x;
                    w.sumY += y;
                }
            }
            return w;
        }

        double x() {
            return count == 0 ? 0 : sumX / count;
        }

        double y() {
            return count == 0 ? 0 : sumY / count;
        }
    }
}

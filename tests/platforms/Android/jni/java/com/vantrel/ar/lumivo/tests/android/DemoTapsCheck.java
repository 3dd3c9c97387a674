package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

/**
 * The demo's taps where they go wrong, each run as a user runs the demo (a process of its own):
 *
 * <ol>
 * <li>--tap with a value that is not "frame,x,y" (too few values, not numbers, outside the frame)
 * is refused before anything plays: the usage text, a non-zero exit code;
 * <li>a case whose taps.txt holds bad lines among good ones still plays every frame, and each bad
 * line is reported once;
 * <li>a tap on nothing (the cube case's sky, where no node is and no script listens) changes no
 * pixel of any frame against the same run without it, the clock stepped in both.
 * </ol>
 *
 * <pre>
 * DemoTapsCheck CUBE_CASE_FOLDER WORK_FOLDER
 * </pre>
 */
public final class DemoTapsCheck {
    private static final int FRAMES = 3;
    private static final String SIZE = "120x200";
    private static final String[] BAD_LINES = {"1 0.5", "two 0.5 0.5", "2 1.5 0.5", "-1 0.5 0.5"};

    private static int failures;

    private DemoTapsCheck() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: DemoTapsCheck CUBE_CASE_FOLDER WORK_FOLDER");
            System.exit(2);
        }
        Path cube = Path.of(args[0]);
        Path work = Path.of(args[1]);
        Files.createDirectories(work);

        for (String value : new String[] {"3,0.5", "x,0.5,0.5", "3,0.5,1.5", "3,nan,0.5"}) {
            Run run = demo(work.resolve("refused"), "--case", cube.toString(), "--tap", value);
            expect(run.exit != 0, "--tap " + value + " exits with " + run.exit + ", expected non-zero");
            expect(run.err.contains("usage: RenderDemo"), "--tap " + value + " prints no usage text");
            expect(!run.out.contains("rendering"), "--tap " + value + " still played frames");
        }

        // The sky at the frame's top: the cube case's camera sees nothing but the background there.
        Path tapped = copyCase(cube, work.resolve("tapped-case"));
        List<String> taps = new ArrayList<>(Arrays.asList("# taps of the check", "1 0.5 0.03"));
        taps.addAll(Arrays.asList(BAD_LINES));
        Files.write(tapped.resolve("taps.txt"), taps);
        Run withTaps = demo(work.resolve("with-taps"), "--case", tapped.toString(), "--clock-step", "33");
        Run without = demo(work.resolve("without-taps"), "--case", cube.toString(), "--clock-step", "33");
        expect(withTaps.exit == 0, "the case with bad taps exits with " + withTaps.exit);
        expect(without.exit == 0, "the case without taps exits with " + without.exit);
        expect(withTaps.out.contains("tap before frame 1"), "the good tap was not played");
        for (String bad : BAD_LINES) {
            int reports = count(withTaps.err, "skipped \"" + bad + "\"");
            expect(reports == 1, "\"" + bad + "\" reported " + reports + " times, expected once");
        }
        expect(withTaps.out.contains("frame rate: "), "no frame rate printed");
        for (int frame = 0; frame < FRAMES; frame++) {
            String name = String.format("frame_%04d.png", frame);
            BufferedImage a = ImageIO.read(work.resolve("with-taps").resolve(name).toFile());
            BufferedImage b = ImageIO.read(work.resolve("without-taps").resolve(name).toFile());
            expect(a != null && b != null, name + " missing");
            if (a != null && b != null) {
                expect(samePixels(a, b), name + " differs after a tap on nothing");
            }
        }

        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("demo taps: refused, reported and harmless as expected");
    }

    private record Run(int exit, String out, String err) {}

    /** The demo in a process of its own, on this JVM's class path and native folder. */
    private static Run demo(Path out, String... args) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of(Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                "-Djava.awt.headless=true", "-Dlumivo.lib.dir=" + System.getProperty("lumivo.lib.dir"),
                "-cp", System.getProperty("java.class.path"), "com.vantrel.ar.lumivo.host.RenderDemo",
                "--frames", Integer.toString(FRAMES), "--size", SIZE, "--out", out.toString()));
        command.addAll(Arrays.asList(args));
        Process process = new ProcessBuilder(command).redirectOutput(ProcessBuilder.Redirect.PIPE).start();
        // stderr is drained on its own thread so neither pipe can fill and stall the demo.
        byte[][] err = new byte[1][];
        Thread drain = new Thread(() -> {
            try {
                err[0] = process.getErrorStream().readAllBytes();
            } catch (IOException e) {
                err[0] = e.toString().getBytes(StandardCharsets.UTF_8);
            }
        });
        drain.start();
        String stdout = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        int exit = process.waitFor();
        drain.join();
        String stderr = new String(err[0], StandardCharsets.UTF_8);
        System.out.println("demo " + String.join(" ", args) + ": exit " + exit);
        System.out.print(stderr);
        return new Run(exit, stdout, stderr);
    }

    private static Path copyCase(Path from, Path to) throws IOException {
        try (Stream<Path> files = Files.walk(from)) {
            for (Path file : (Iterable<Path>) files::iterator) {
                Path target = to.resolve(from.relativize(file).toString());
                if (Files.isDirectory(file)) {
                    Files.createDirectories(target);
                } else {
                    Files.copy(file, target, java.nio.file.StandardCopyOption.REPLACE_EXISTING);
                }
            }
        }
        return to;
    }

    private static boolean samePixels(BufferedImage a, BufferedImage b) {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
            return false;
        }
        for (int y = 0; y < a.getHeight(); y++) {
            for (int x = 0; x < a.getWidth(); x++) {
                if (a.getRGB(x, y) != b.getRGB(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

    private static int count(String text, String needle) {
        int found = 0;
        for (int at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
            found++;
        }
        return found;
    }

    private static void expect(boolean ok, String what) {
        if (!ok) {
            System.err.println("FAILED: " + what);
            failures++;
        }
    }
}

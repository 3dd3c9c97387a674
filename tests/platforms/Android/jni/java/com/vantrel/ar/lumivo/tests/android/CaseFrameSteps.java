package com.vantrel.ar.lumivo.tests.android;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.List;

/**
 * The frame steps the demo wrote beside a case's frames (frame_steps.txt): per frame, the
 * milliseconds of each step the animated entities' action queues got while it was rendered. The
 * animation checks replay them to find the pose each frame must show.
 */
final class CaseFrameSteps {
    private CaseFrameSteps() {}

    /** One row a frame, in frame order; an empty row for a frame that stepped nothing. */
    static int[][] read(File folder) throws IOException {
        List<String> lines = Files.readAllLines(new File(folder, "frame_steps.txt").toPath());
        int[][] steps = new int[lines.size()][];
        for (int frame = 0; frame < steps.length; frame++) {
            String line = lines.get(frame).trim();
            String[] words = line.isEmpty() ? new String[0] : line.split(" ");
            steps[frame] = new int[words.length];
            for (int i = 0; i < words.length; i++) {
                steps[frame][i] = Integer.parseInt(words[i]);
            }
        }
        return steps;
    }
}

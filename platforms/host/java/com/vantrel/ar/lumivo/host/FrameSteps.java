package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * The frame steps the animated entities' action queues got in each frame the demo rendered
 * ({@link CaseAnimations}), written for the checks to {@value #FILE}: one line a frame, in frame
 * order, holding the milliseconds of each step that frame gave, separated by spaces (an empty line
 * when it stepped nothing).
 */
final class FrameSteps {
    static final String FILE = "frame_steps.txt";

    private final LMVRenderer renderer;
    private final List<String> lines = new ArrayList<>();
    private boolean agreed = true;

    FrameSteps(LMVRenderer renderer) {
        this.renderer = renderer;
    }

    /** Takes the steps of the frame just rendered. */
    void collect(int frame) {
        int[][] steps = new int[1][];
        renderer.nativeRunSyncOnRenderContext(() -> steps[0] = CaseAnimations.takeSteps());
        if (steps[0] == null) {
            System.err.println("frame " + (frame + 1) + ": the animations' frame steps are unknown");
            agreed = false;
            lines.add("");
            return;
        }
        StringBuilder line = new StringBuilder();
        for (int step : steps[0]) {
            line.append(line.length() == 0 ? "" : " ").append(step);
        }
        lines.add(line.toString());
    }

    /** Writes the file; false when it cannot be written or a frame's steps were unknown. */
    boolean write(Path file) {
        try {
            Files.write(file, lines);
        } catch (IOException e) {
            System.err.println("cannot write " + file + ": " + e.getMessage());
            return false;
        }
        return agreed;
    }
}

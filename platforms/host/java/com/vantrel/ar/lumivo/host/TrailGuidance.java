package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.engine3d.LMVEngine3D;
import com.vantrel.ar.lumivo.core.engine3d.LMVScene;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;

/**
 * The platform's side of the trail case: once the case has loaded, the current scene's off-screen
 * guidance is set to work through the engine3d natives, as an application does while its camera
 * tracks. The demo plays the case on a stepped clock (33 ms a frame unless --clock-step says
 * otherwise), so that the guidance measures the box again in every tenth frame whatever the frames
 * cost to draw.
 */
final class TrailGuidance {
    static final String CASE = "trail";

    private TrailGuidance() {}

    /** False when there is no current scene to set working. */
    static boolean start(LMVRenderer renderer) {
        long[] scene = {-1};
        renderer.nativeRunSyncOnRenderContext(() -> {
            scene[0] = LMVEngine3D.nativeGetCurrentScene();
            if (scene[0] != -1) {
                LMVScene.nativeSetOffScreenGuideWork(scene[0], true);
            }
        });
        return scene[0] != -1;
    }
}

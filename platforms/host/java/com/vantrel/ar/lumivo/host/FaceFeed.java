package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;
import java.util.function.LongConsumer;

/**
 * Hands each frame's landmarks to the engine as a face tracker would: one mock face record, made
 * on the first frame and rewritten on every later one, then given to the landmark store. The
 * record's frame is fixed at 720 x 1280, so the points are scaled from the image to it. Close it
 * once the frames are done.
 */
final class FaceFeed implements AutoCloseable {
    private static final float RECORD_WIDTH = 720f;
    private static final float RECORD_HEIGHT = 1280f;

    private final float scaleX;
    private final float scaleY;
    private long record;

    FaceFeed(int width, int height) {
        scaleX = RECORD_WIDTH / width;
        scaleY = RECORD_HEIGHT / height;
    }

    /**
     * The face of the coming frame: x, y pairs in image pixels; null clears the faces. {@code pose}
     * then gets the record before it is handed over, to add what else the tracker reports.
     */
    void feed(float[] landmarks, LongConsumer pose) {
        if (landmarks == null) {
            LMVDataInteraction.nativeSetFaceLandMark(0, 0);
            return;
        }
        float[] points = new float[landmarks.length];
        for (int i = 0; i + 1 < points.length; i += 2) {
            points[i] = landmarks[i] * scaleX;
            points[i + 1] = landmarks[i + 1] * scaleY;
        }
        record = LMVDataInteraction.nativeMockFaceAlgoHandle(record, points);
        pose.accept(record);
        LMVDataInteraction.nativeSetFaceLandMark(record, 0);
    }

    @Override
    public void close() {
        if (record != 0) {
            LMVDataInteraction.nativeSetFaceLandMark(0, 0);
            LMVDataInteraction.nativeDestoryMockFaceAlgoHandle(record);
            record = 0;
        }
    }
}

package com.vantrel.ar.lumivo.tests;

import android.view.Surface;
import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.HostLog;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;

/** The renderer's context natives driven from Java: version check, workers, tear-down. */
public final class RendererContextTest {
    private static final String REFUSAL = "6 [FilterFramework] (ar_renderer_jni_basic:";
    private static final String REFUSAL_TEXT = ":) the jar and so version is not identical\n";

    private static boolean refusedSince(int linesBefore) {
        String[] lines = HostLog.lines();
        for (int i = linesBefore; i < lines.length; i++) {
            if (lines[i].startsWith(REFUSAL) && lines[i].endsWith(REFUSAL_TEXT)) {
                return true;
            }
        }
        return false;
    }

    private static boolean loggedSince(int linesBefore, String needle) {
        String[] lines = HostLog.lines();
        for (int i = linesBefore; i < lines.length; i++) {
            if (lines[i].contains(needle)) {
                return true;
            }
        }
        return false;
    }

    public static void main(String[] args) throws Exception {
        LMVRenderer renderer = new LMVRenderer();
        HostLog.startCapture();

        Check.that(!renderer.nativeContextInit(0, "4.10.1"), "a foreign version is refused");
        int before = HostLog.lines().length;
        Check.equal(0L, renderer.nativeGetEGLContext(), "no EGL context while refused");
        Check.that(refusedSince(before), "the refusal is logged under FilterFramework at priority 6");

        // A shared context handle that names no EGL context: the set-up fails, says so, and leaves
        // nothing set up (no unshared context made behind Java's back).
        before = HostLog.lines().length;
        Check.that(!renderer.nativeContextInit(0x1234, LMVRenderer.VERSION), "a failed set-up returns false");
        Check.that(loggedSince(before, "nativeContextInit could not set up the render context"),
                "the failed set-up is logged");
        Check.equal(0L, renderer.nativeGetEGLContext(), "no render context after a failed set-up");

        Check.that(renderer.nativeContextInit(0, LMVRenderer.VERSION), "the matching version sets up");
        Check.that(renderer.nativeGetEGLContext() != 0, "the render context has an EGL context");

        // Runnables run on the GL workers, one thread each, and the caller waits for them.
        Thread caller = Thread.currentThread();
        AtomicReference<Thread> renderThread = new AtomicReference<>();
        AtomicReference<Thread> nestedThread = new AtomicReference<>();
        renderer.nativeRunSyncOnRenderContext(() -> {
            renderThread.set(Thread.currentThread());
            renderer.nativeRunSyncOnRenderContext(() -> nestedThread.set(Thread.currentThread()));
        });
        Check.that(renderThread.get() != null && renderThread.get() != caller, "the Runnable ran on the render worker");
        Check.that(nestedThread.get() == renderThread.get(), "a nested Runnable runs inline on the same worker");

        AtomicBoolean ioDone = new AtomicBoolean();
        AtomicReference<Thread> ioThread = new AtomicReference<>();
        renderer.nativeRunSyncOnIOContext(() -> {
            try {
                Thread.sleep(50);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            ioThread.set(Thread.currentThread());
            ioDone.set(true);
        });
        Check.that(ioDone.get(), "nativeRunSyncOnIOContext returns after the Runnable finished");
        Check.that(ioThread.get() != renderThread.get() && ioThread.get() != caller, "the IO worker is its own thread");

        renderer.nativeRunSyncOnRenderContext(() -> {
            throw new IllegalStateException("thrown on purpose by the test");
        });
        AtomicBoolean ranAfterThrow = new AtomicBoolean();
        renderer.nativeRunSyncOnRenderContext(() -> ranAfterThrow.set(true));
        Check.that(ranAfterThrow.get(), "a Runnable that threw leaves the worker usable");
        renderer.nativeRunSyncOnRenderContext(null);

        renderer.nativeBindTargetSurface(new Surface(3, 16, 16));
        renderer.nativeSwapBuffer();
        renderer.nativeBindTargetSurface(null);
        renderer.nativeSwapBuffer();

        renderer.nativeContextDestroy();
        before = HostLog.lines().length;
        Check.equal(0L, renderer.nativeGetEGLContext(), "no EGL context after destroy");
        Check.equal("", renderer.nativeAddOutputSurface(new Surface(1, 8, 8), 8, 8, 0, 1), "no output after destroy");
        Check.equal(-1, renderer.nativeGetTextureId(5), "no texture id after destroy");
        Check.equal(0L, renderer.nativeFetchTexture(3553, 8, 8), "no texture after destroy");
        AtomicBoolean ranAfterDestroy = new AtomicBoolean();
        renderer.nativeRunSyncOnRenderContext(() -> ranAfterDestroy.set(true));
        Check.that(!ranAfterDestroy.get(), "no Runnable runs after destroy");
        Check.that(refusedSince(before), "refusals after destroy are logged");

        Check.that(renderer.nativeContextInit(0, LMVRenderer.VERSION), "a second set-up works");
        Check.that(renderer.nativeGetEGLContext() != 0, "the second render context has an EGL context");
        renderer.nativeContextDestroy();
        Check.finish("RendererContextTest");
    }
}

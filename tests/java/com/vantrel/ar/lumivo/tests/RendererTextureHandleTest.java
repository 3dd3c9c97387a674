package com.vantrel.ar.lumivo.tests;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.HostGL;
import com.vantrel.ar.lumivo.host.HostLog;

/** Texture handles held by Java: only a handle the renderer issued, and Java has not given back, resolves. */
public final class RendererTextureHandleTest {
    private static final String UNKNOWN = "names no live record";

    private static int unknownSince(int linesBefore) {
        String[] lines = HostLog.lines();
        int count = 0;
        for (int i = linesBefore; i < lines.length; i++) {
            if (lines[i].contains(UNKNOWN)) {
                count++;
            }
        }
        return count;
    }

    public static void main(String[] args) throws Exception {
        LMVRenderer renderer = new LMVRenderer();
        HostLog.startCapture();
        Check.that(renderer.nativeContextInit(0, LMVRenderer.VERSION), "set-up");

        long handle = renderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, 8, 8);
        int name = renderer.nativeGetTextureId(handle);
        Check.that(name > 0, "an issued handle names a GL texture");
        Check.equal(name, renderer.nativeGetTextureId(handle), "the same texture each time");
        renderer.nativeReturnTexture(handle);

        // A handle given back, the same given back twice, and numbers never issued: nothing is read
        // at those addresses and nothing is filed in the pool, and each is logged.
        int before = HostLog.lines().length;
        Check.equal(-1, renderer.nativeGetTextureId(handle), "a returned handle names nothing");
        renderer.nativeReturnTexture(handle);
        long[] neverIssued = {handle + 8, 0x1000, -5, 0};
        for (long unknown : neverIssued) {
            Check.equal(-1, renderer.nativeGetTextureId(unknown), "handle " + unknown + " names nothing");
            renderer.nativeReturnTexture(unknown);
        }
        Check.equal(2 + 2 * neverIssued.length, unknownSince(before), "every unknown handle is logged");

        // The pool holds the returned texture once: it comes back once, then a new one is made.
        long again = renderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, 8, 8);
        long fresh = renderer.nativeFetchTexture(HostGL.GL_TEXTURE_2D, 8, 8);
        Check.equal(handle, again, "the returned texture is handed out again");
        Check.that(fresh != handle, "a texture given back twice is pooled once");
        Check.equal(name, renderer.nativeGetTextureId(again), "a handle issued again resolves again");

        // Textures still held at tear-down go with their context, and their handles with them.
        renderer.nativeContextDestroy();
        Check.that(renderer.nativeContextInit(0, LMVRenderer.VERSION), "second set-up");
        Check.equal(-1, renderer.nativeGetTextureId(again), "a handle of an ended context names nothing");
        Check.equal(-1, renderer.nativeGetTextureId(fresh), "every handle of an ended context names nothing");
        renderer.nativeReturnTexture(fresh);
        renderer.nativeContextDestroy();
        Check.finish("RendererTextureHandleTest");
    }
}

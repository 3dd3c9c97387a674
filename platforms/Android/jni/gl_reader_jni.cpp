// GLReaderNative.glReadPixels: the Java side's own read-back reads into the pixel-pack buffer it
// bound, so the data pointer is the offset 0 into that buffer. Context and buffer are the caller's.
#include <GLES3/gl3.h>
#include <jni.h>

#include "engine/log/log.h"

extern "C" JNIEXPORT void JNICALL Java_com_vantrel_ar_glreader_GLReaderNative_glReadPixels(JNIEnv*, jclass, jint x,
                                                                                           jint y, jint width,
                                                                                           jint height, jint format,
                                                                                           jint type) {
    // Without a bound pack buffer the null pointer would be client memory at address 0. Without a
    // current context the query leaves the 0 in place, so that case is refused here too.
    GLint pack_buffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
    if (pack_buffer == 0) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "GLReaderNative.glReadPixels without a bound pack buffer, skipped\n");
        return;
    }
    glReadPixels(x, y, width, height, static_cast<GLenum>(format), static_cast<GLenum>(type), nullptr);
}

// GL helpers for the Java stand-in, which has no GL of its own: on a device the application draws
// the camera into its textures itself; here Java hands over pixels and these natives, run on the
// render thread inside nativeRunSyncOnRenderContext, put them into textures and read them back.
#define EGL_EGLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <jni.h>

#include <map>
#include <mutex>

namespace {

std::mutex g_images_mutex;
std::map<GLuint, EGLImageKHR>& external_images() {
    static std::map<GLuint, EGLImageKHR> images;
    return images;
}

bool rgba_buffer_fits(JNIEnv* env, jobject buffer, jint width, jint height) {
    return buffer && width > 0 && height > 0 &&
           env->GetDirectBufferCapacity(buffer) >= static_cast<jlong>(width) * height * 4;
}

}  // namespace

extern "C" {

// Fills a 2D texture with RGBA bytes, first row first.
JNIEXPORT jboolean JNICALL Java_com_vantrel_ar_lumivo_host_HostGL_uploadTexture(JNIEnv* env, jclass, jint texture,
                                                                                jint width, jint height,
                                                                                jobject rgba) {
    if (!rgba_buffer_fits(env, rgba, width, height)) return JNI_FALSE;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 env->GetDirectBufferAddress(rgba));
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR ? JNI_TRUE : JNI_FALSE;
}

// A camera-like external texture showing the given 2D texture, made through an EGLImage; 0 when
// the driver cannot make one.
JNIEXPORT jint JNICALL Java_com_vantrel_ar_lumivo_host_HostGL_makeExternalTexture(JNIEnv*, jclass, jint texture) {
    EGLDisplay display = eglGetCurrentDisplay();
    auto create_image = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
    auto target_texture =
        reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(eglGetProcAddress("glEGLImageTargetTexture2DOES"));
    if (display == EGL_NO_DISPLAY || !create_image || !target_texture) return 0;
    EGLImageKHR image = create_image(display, eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                                     reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(texture)), nullptr);
    if (image == EGL_NO_IMAGE_KHR) return 0;
    GLuint external = 0;
    glGenTextures(1, &external);
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, external);
    target_texture(GL_TEXTURE_EXTERNAL_OES, image);
    glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
    std::lock_guard<std::mutex> lock(g_images_mutex);
    external_images()[external] = image;
    return static_cast<jint>(external);
}

JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostGL_deleteExternalTexture(JNIEnv*, jclass, jint texture) {
    auto destroy_image = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
    const GLuint name = static_cast<GLuint>(texture);
    std::lock_guard<std::mutex> lock(g_images_mutex);
    auto found = external_images().find(name);
    if (found == external_images().end()) return;
    glDeleteTextures(1, &name);
    if (destroy_image) destroy_image(eglGetCurrentDisplay(), found->second);
    external_images().erase(found);
}

// RGBA bytes of a 2D texture, bottom row first (as GL reads them).
JNIEXPORT jboolean JNICALL Java_com_vantrel_ar_lumivo_host_HostGL_readTexture(JNIEnv* env, jclass, jint texture,
                                                                              jint width, jint height,
                                                                              jobject rgba) {
    if (!rgba_buffer_fits(env, rgba, width, height)) return JNI_FALSE;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, env->GetDirectBufferAddress(rgba));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return complete ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"

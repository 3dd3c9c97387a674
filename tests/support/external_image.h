// An external (OES) texture that shares the pixels of a 2D texture through an EGLImage, as camera
// and video frames arrive on the device. Made and destroyed on the thread whose context is
// current.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>

namespace ae::test {

class ExternalImage {
public:
    explicit ExternalImage(GLuint texture_2d) {
        auto create_image = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
        auto target_texture =
            reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(eglGetProcAddress("glEGLImageTargetTexture2DOES"));
        if (!create_image || !target_texture) return;
        EGLImageKHR image =
            create_image(eglGetCurrentDisplay(), eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                         reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(texture_2d)), nullptr);
        if (image == EGL_NO_IMAGE_KHR) return;
        _image = image;
        glGenTextures(1, &_name);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, _name);
        target_texture(GL_TEXTURE_EXTERNAL_OES, image);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
    }
    ~ExternalImage() {
        if (_name) glDeleteTextures(1, &_name);
        auto destroy_image = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
        if (_image && destroy_image) destroy_image(eglGetCurrentDisplay(), static_cast<EGLImageKHR>(_image));
    }
    ExternalImage(const ExternalImage&) = delete;
    ExternalImage& operator=(const ExternalImage&) = delete;

    // The external texture's GL name; 0 when the EGL image extensions are missing.
    GLuint name() const { return _image ? _name : 0; }
    // Points another external texture name at the same pixels, as a platform decoder fills the
    // texture the engine made for it.
    void attach(GLuint external_name) const {
        auto target_texture =
            reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(eglGetProcAddress("glEGLImageTargetTexture2DOES"));
        if (!_image || !target_texture) return;
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, external_name);
        target_texture(GL_TEXTURE_EXTERNAL_OES, static_cast<GLeglImageOES>(_image));
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, 0);
    }

private:
    void* _image = nullptr;
    GLuint _name = 0;
};

}  // namespace ae::test

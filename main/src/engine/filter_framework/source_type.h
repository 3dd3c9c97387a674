// Codes that say which input source the filter manager makes and what texture it receives.
#pragma once

namespace ae {

enum SourceType : int {
    SOURCE_TYPE_TEXTURE = 0,
    SOURCE_TYPE_CAMERA = 1,
    SOURCE_TYPE_ABSOLUTE_SYNC = 2,
};

}  // namespace ae

// The kind of GL texture a texture source is handed by the platform.
enum InternalTexType : int {
    INTERNAL_TEX_TYPE_OES = 0,  // GL_TEXTURE_EXTERNAL_OES, the camera preview
    INTERNAL_TEX_TYPE_2D = 1,   // GL_TEXTURE_2D
};

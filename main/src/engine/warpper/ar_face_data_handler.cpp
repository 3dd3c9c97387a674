#include "engine/warpper/ar_face_data_handler.h"

#include "engine/base/application/ar_application.h"

namespace ae {

void ARApplication::register_face_callbacks() {
    _face_callbacks.factory = [] { return new ARFaceDataHandler(); };
    _face_callbacks.deleter = [](ARFaceDataHandler* handler) { delete handler; };
}

}  // namespace ae

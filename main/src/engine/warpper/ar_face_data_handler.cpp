#include "engine/warpper/ar_face_data_handler.h"

#include "engine/base/application/ar_application.h"
#include "engine/warpper/application_fillers.h"

namespace ae {

void fill_face_callbacks(ARApplication& application) {
    FaceCallbacks& callbacks = application.face_callbacks();
    callbacks.factory = [] { return new ARFaceDataHandler(); };
    callbacks.deleter = [](ARFaceDataHandler* handler) { delete handler; };
}

}  // namespace ae

/*
 * Drops one reference and deletes the object once none remain.
 */
#include "engine/gl_objects/ref.h"

namespace ae {

void Ref::release() {
    if (--_reference_count == 0) delete this;
}

}  // namespace ae

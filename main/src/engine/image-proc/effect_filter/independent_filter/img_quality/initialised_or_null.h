// The creators of the skin stages allocate without throwing and hand out only stages whose init
// succeeded; a stage that failed is released, never returned half made.
#pragma once

namespace ae {

template <typename Stage>
Stage* initialised_or_null(Stage* stage) {
    if (stage && !stage->init()) {
        stage->release();
        return nullptr;
    }
    return stage;
}

}  // namespace ae

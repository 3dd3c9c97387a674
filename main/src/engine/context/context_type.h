// Which GL context a job runs on. Any value other than CONTEXT_IO selects the render context.
#pragma once

namespace ae {

enum ContextType : int {
    CONTEXT_RENDER = 0,
    CONTEXT_IO = 1,
};

}  // namespace ae

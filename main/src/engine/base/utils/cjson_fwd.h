// The JSON tree type under the engine's namespace, without pulling the library's header into every
// file that only passes a tree pointer along; the .cpp files that read trees include <cJSON.h>.
#pragma once

struct cJSON;

namespace ae {

using cJSON = ::cJSON;

}  // namespace ae

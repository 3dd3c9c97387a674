/*
 * Maps a node's type word to its NodeType code by scanning a fixed word table in order and
 * returning the code of the first entry that equals_ignore_case accepts. Codes missing from the
 * table can never come back from this lookup.
 */
#include "engine/loader/node_type.h"

#include <iterator>

#include "engine/base/utils/string_utils.h"

namespace ae {
namespace {

struct NodeTypeWord {
    const char* word;
    int type;
};

// Each word appears once, so the table order never changes the result. A new node type becomes
// reachable from scene files only once it has an entry here.
constexpr NodeTypeWord k_words[] = {
    {"camera", NODE_CAMERA},
    {"directLight", NODE_DIRECT_LIGHT},
    {"pointLight", NODE_POINT_LIGHT},
    {"spotLight", NODE_SPOT_LIGHT},
    {"hemisphereLight", NODE_HEMISPHERE_LIGHT},
    {"ambientLight", NODE_AMBIENT_LIGHT},
    {"envLight", NODE_ENV_LIGHT},
    {"particle", NODE_PARTICLE},
    {"plane", NODE_PLANE},
    {"video", NODE_VIDEO},
    {"cube", NODE_CUBE},
    {"framePicture", NODE_FRAME_PICTURE},
    {"pod", NODE_POD},
    {"group", NODE_GROUP},
    {"digitDisplay", NODE_DIGIT_DISPLAY},
    {"gpb", NODE_GPB},
    {"skybox", NODE_SKYBOX},
    {"sphere", NODE_SPHERE},
    {"gltf", NODE_GLTF},
    {"button", NODE_BUTTON},
    {"webview", NODE_WEBVIEW},
};

}  // namespace

int node_type_from_string(const char* word) {
    // A null word returns before any comparison is made, so equals_ignore_case never receives null
    // from here.
    if (!word) return NODE_UNKNOWN;
    for (const NodeTypeWord& entry : k_words) {
        if (equals_ignore_case(word, entry.word)) return entry.type;
    }
    // Reached when no entry matches, for example for an empty word or a misspelled one.
    return NODE_UNKNOWN;
}

}  // namespace ae

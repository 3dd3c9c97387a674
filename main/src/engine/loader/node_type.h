// The kinds of node a scene description names with its "type" word, as stored codes. Codes 4, 20
// and 23 have no word; 24 stands for a missing or unknown word.
#pragma once

namespace ae {

enum NodeType : int {
    NODE_CAMERA = 0,
    NODE_DIRECT_LIGHT = 1,
    NODE_POINT_LIGHT = 2,
    NODE_SPOT_LIGHT = 3,
    NODE_UNNAMED_LIGHT = 4,
    NODE_HEMISPHERE_LIGHT = 5,
    NODE_AMBIENT_LIGHT = 6,
    NODE_ENV_LIGHT = 7,
    NODE_PARTICLE = 8,
    NODE_PLANE = 9,
    NODE_VIDEO = 10,
    NODE_CUBE = 11,
    NODE_FRAME_PICTURE = 12,
    NODE_POD = 13,
    NODE_GROUP = 14,
    NODE_DIGIT_DISPLAY = 15,
    NODE_GPB = 16,
    NODE_SKYBOX = 17,
    NODE_SPHERE = 18,
    NODE_GLTF = 19,
    NODE_BUTTON = 21,
    NODE_WEBVIEW = 22,
    NODE_LAST_BUILDABLE = 23,
    NODE_UNKNOWN = 24,
};

// The word compared after trimming and without regard to case; null or no match gives 24.
int node_type_from_string(const char* word);
// Cameras and lights: codes 0 to 7.
inline bool is_camera_or_light(int type) { return type >= NODE_CAMERA && type <= NODE_ENV_LIGHT; }
inline bool is_light(int type) { return type >= NODE_DIRECT_LIGHT && type <= NODE_ENV_LIGHT; }

}  // namespace ae

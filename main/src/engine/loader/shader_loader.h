// Turns a shader description (a JSON object naming a direct-GL shader and presetting its uniforms)
// into that shader from the resource manager: constant uniforms are written into the program once,
// built-in uniforms are registered so the renderer feeds them engine values at draw time. Runs on
// a thread whose GL context owns the program.
#pragma once

#include <memory>

#include "engine/base/utils/cjson_fwd.h"

namespace ae {

class Shader;

class ShaderLoader {
public:
    // Empty without a description or without a "vertexType" string; the shader unchanged when its
    // uniform list is missing or empty, or when the program did not link.
    std::shared_ptr<Shader> load(const cJSON* description) const;

    // Names compare trimmed and without case. A null name gives the default (built-in 2, vertex
    // type 0); an unknown one logs and gives it too.
    static int get_builtin_uniform_code(const char* name);
    static int get_vertex_type_code(const char* name);
};

}  // namespace ae

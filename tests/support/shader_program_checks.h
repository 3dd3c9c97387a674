// Checks a linked GL program against what the render-device layer and a shader database can feed
// it: every active uniform is either one the layer fills itself or one the database registers,
// with the same type and an array no longer than registered (the layer uploads at most the
// registered count, so a longer array would read elements nobody wrote); every sampler is
// registered with a texture stage, and no two samplers of the program share a stage (two
// sampler types on one texture unit fail the draw). Render thread, with the program's context
// current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/rendering/gfx/gfx_types.h"

namespace ae::test {

// What a database registers under a uniform name.
struct RegisteredUniform {
    gfx::UniformType::Enum type;
    uint16_t count;
};

// Lookups into the database's tables: false when the name is not registered.
using FindUniform = std::function<bool(const std::string& name, RegisteredUniform& found)>;
using FindSampler = std::function<bool(const std::string& name, uint8_t& stage)>;

// The uniforms the layer fills on every draw, whatever the database holds.
inline bool filled_by_layer(const std::string& name) {
    static const char* const k_names[] = {"u_viewRect", "u_model", "u_modelView", "u_modelViewProj",
                                          "u_proj",     "u_view",  "u_viewProj"};
    for (const char* filled : k_names) {
        if (name == filled) return true;
    }
    return false;
}

inline bool is_sampler_type(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_2D_ARRAY_SHADOW:
        case GL_SAMPLER_CUBE_SHADOW:
        case 0x8D66:  // GL_SAMPLER_EXTERNAL_OES
            return true;
        default:
            return false;
    }
}

// The GL type a registered uniform of this type is declared with.
inline GLenum gl_type_of(gfx::UniformType::Enum type) {
    switch (type) {
        case gfx::UniformType::Mat4: return GL_FLOAT_MAT4;
        case gfx::UniformType::Mat3: return GL_FLOAT_MAT3;
        default: return GL_FLOAT_VEC4;
    }
}

// One line per fault; empty when the program passes. `extra` names uniforms that the caller
// uploads through handles of its own, outside the database (with their type and count).
inline std::vector<std::string> program_interface_faults(GLuint program, const FindUniform& find_uniform,
                                                         const FindSampler& find_sampler,
                                                         const std::map<std::string, RegisteredUniform>& extra = {}) {
    std::vector<std::string> faults;
    if (!program) return {"no linked program"};
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::map<uint8_t, std::string> stages;
    char text[256];
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof(text), nullptr, &size, &type, text);
        std::string name(text);
        const size_t bracket = name.find('[');
        if (bracket != std::string::npos) name.resize(bracket);
        if (is_sampler_type(type)) {
            uint8_t stage = 0;
            if (!find_sampler(name, stage)) {
                faults.push_back("sampler " + name + " is not registered");
                continue;
            }
            auto taken = stages.emplace(stage, name);
            if (!taken.second) {
                faults.push_back("samplers " + taken.first->second + " and " + name + " share stage " +
                                 std::to_string(stage));
            }
            continue;
        }
        if (filled_by_layer(name)) continue;
        RegisteredUniform registered{};
        auto listed = extra.find(name);
        if (listed != extra.end()) {
            registered = listed->second;
        } else if (!find_uniform(name, registered)) {
            faults.push_back("uniform " + name + " is not registered");
            continue;
        }
        if (type != gl_type_of(registered.type)) {
            faults.push_back("uniform " + name + " is declared with GL type " + std::to_string(type) +
                             " where type " + std::to_string(registered.type) + " is registered");
        }
        if (size > registered.count) {
            faults.push_back("uniform " + name + " has " + std::to_string(size) + " elements where " +
                             std::to_string(registered.count) + " are registered");
        }
    }
    return faults;
}

}  // namespace ae::test

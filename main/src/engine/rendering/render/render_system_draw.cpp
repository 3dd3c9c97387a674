// The direct-GL drawing interface of the render system: immediate draws, material and texture
// binding, and the uniform descriptors' upload.
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdio>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "engine/log/log.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/direct-gl/uniform_codes.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

namespace {

// The units textures are bound to, slot i on unit i.
constexpr int k_texture_units = 8;

// Binds one texture to its unit and points the sampler there; past the last unit it is left out.
void bind_unit(Shader& shader, Texture& texture, const std::string& sampler, int unit) {
    // Entries past index 7 are logged and left unbound, and their sampler uniform keeps whatever
    // unit it held before.
    if (unit >= k_texture_units) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "texture %s not bound: only %d texture units\n", sampler.c_str(),
               k_texture_units);
        return;
    }
    // The sampler uniform gets the unit number, not the enum, so the shader reads the texture
    // bound to unit `unit`.
    texture.bind(GL_TEXTURE0 + static_cast<uint32_t>(unit));
    Shader::set_uniform_int_at(shader.get_uniform_location(sampler), unit);
}

// Makes two buffers for this one draw, fills them, sets the attributes, draws, then unbinds and
// deletes the buffers. Nothing is kept between calls. The index buffer is filled even when there
// are no indices, with zero bytes.
void draw_vertices(const DrawCommand& command, Shader& shader) {
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(command.vertices.size() * sizeof(DrawCommand::Vertex)),
                 command.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(command.indices.size() * sizeof(uint32_t)),
                 command.indices.data(), GL_STATIC_DRAW);
    struct Attribute {
        GLuint index;
        GLint components;
        size_t offset;
    };
    // The fixed locations 0 to 3 must match the shader's attribute layout. With 48-byte vertices,
    // the position, texcoord, colour and normal start at bytes 0, 12, 20 and 36.
    constexpr Attribute attributes[] = {
        {0, 3, offsetof(DrawCommand::Vertex, position)},
        {1, 2, offsetof(DrawCommand::Vertex, texcoord)},
        {2, 4, offsetof(DrawCommand::Vertex, color)},
        {3, 3, offsetof(DrawCommand::Vertex, normal)},
    };
    for (const Attribute& attribute : attributes) {
        glEnableVertexAttribArray(attribute.index);
        glVertexAttribPointer(attribute.index, attribute.components, GL_FLOAT, GL_FALSE, sizeof(DrawCommand::Vertex),
                              reinterpret_cast<const void*>(attribute.offset));
    }
    // A missing texture only skips the draw, so the attributes and buffers are still cleaned up
    // below.
    bool draw = true;
    if (!command.texture_name.empty()) {
        std::shared_ptr<Texture> texture =
            ResourceManager::get_instance()->get_resource<Texture>(command.texture_name, TEXTURE_IMAGE);
        // A file that did not decode is cached unavailable: drawing would sample whatever unit 0 held.
        if (texture && texture->is_available()) {
            texture->bind(GL_TEXTURE0);
            const int unit = 0;
            // The texture is always on unit 0, and the shader's "TextureID" sampler is pointed
            // there.
            shader.set_int("TextureID", &unit);
        } else {
            std::printf("texture create fail\n");
            draw = false;
        }
    }
    if (draw) {
        // With no indices, the draw runs through all vertices in order. Otherwise it reads 32-bit
        // indices from the start of the element buffer bound above.
        if (command.indices.empty()) {
            glDrawArrays(command.mode, 0, static_cast<GLsizei>(command.vertices.size()));
        } else {
            glDrawElements(command.mode, static_cast<GLsizei>(command.indices.size()), GL_UNSIGNED_INT, nullptr);
        }
    }
    // Disabling and unbinding here keeps later draws from reading attributes that point into the
    // buffers deleted next.
    for (const Attribute& attribute : attributes) glDisableVertexAttribArray(attribute.index);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
}

}  // namespace

void RenderSystem::draw_immediate(const DrawCommand& command) {
    // Depth testing is set per command. A command that turns it off turns it back on before
    // returning, on both the failure and the success path.
    if (command.no_depth_test) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
    }
    // Only a line draw changes the line width, so a later line draw inherits whatever width was
    // set last.
    if (command.mode == GL_LINES) glLineWidth(command.line_width);
    ResourceManager* resources = ResourceManager::get_instance();
    std::shared_ptr<Shader> shader;
    // A shader comes from its source texts when both are given, or from its name alone otherwise.
    // With neither, there is no shader and the draw fails below.
    if (!command.vertex_source.empty() && !command.fragment_source.empty()) {
        shader = resources->get_resource<Shader>(command.shader_name, command.vertex_format, command.vertex_source,
                                                 command.fragment_source);
    } else if (!command.shader_name.empty()) {
        shader = resources->get_resource<Shader>(command.shader_name, command.vertex_format);
    }
    // A program that failed to build would draw nothing and leave GL errors behind.
    if (!shader || !shader->is_available()) {
        std::printf("shader create fail\n");
        if (command.no_depth_test) glEnable(GL_DEPTH_TEST);
        return;
    }
    // The current matrices go to the uniforms named "View", "Proj" and "World".
    shader->use();
    shader->set_mat4("View", glm::value_ptr(view_matrix));
    shader->set_mat4("Proj", glm::value_ptr(projection_matrix));
    shader->set_mat4("World", glm::value_ptr(world_matrix));
    draw_vertices(command, *shader);
    // The program is unbound so that later direct-GL or layer draws start with no program in use.
    glUseProgram(0);
    if (command.no_depth_test) glEnable(GL_DEPTH_TEST);
}

void RenderSystem::bind_textures(Shader& shader, const std::vector<TextureBinding>& textures) {
    shader.use();
    // Entry i always goes to unit i. A null entry is skipped but still uses up its unit, so with
    // entry 2 null, entry 3 still binds to unit 3.
    for (size_t i = 0; i < textures.size(); ++i) {
        if (textures[i].texture) bind_unit(shader, *textures[i].texture, textures[i].sampler, static_cast<int>(i));
    }
}

void RenderSystem::bind_material(Material& material, Shader* shader) {
    // Holding the material's shader here keeps it alive for the rest of the call.
    std::shared_ptr<Shader> pass_shader;
    if (!shader) {
        pass_shader = material.get_shader();
        shader = pass_shader.get();
    }
    if (!shader) return;
    shader->use();
    const std::vector<TextureSlot>& slots = material.get_textures();
    for (size_t i = 0; i < slots.size(); ++i) bind_unit(*shader, *slots[i].texture, slots[i].name, static_cast<int>(i));
    material.upload_uniforms(shader);
    // The shader is bound again after the material's own upload, so the descriptor uploads go to
    // this program whatever that upload left in use.
    shader->use();
    for (const UniformDescriptor& descriptor : shader->get_uniform_descriptors()) {
        upload_uniform_descriptor(*shader, descriptor);
    }
}

void RenderSystem::upload_uniform_descriptor(Shader& shader, const UniformDescriptor& descriptor) {
    const std::string& name = descriptor.name;
    const auto* value = static_cast<const float*>(descriptor.value);
    const int bones = static_cast<int>(bone_count);
    // A value code without a value has nothing to upload.
    if (descriptor.code >= UNIFORM_VEC4_VALUE && !value) return;
    switch (descriptor.code) {
        case UNIFORM_MVP: shader.set_mat4(name, glm::value_ptr(mvp_matrix)); break;
        case UNIFORM_MODEL: shader.set_mat4(name, glm::value_ptr(world_matrix)); break;
        case UNIFORM_VIEW: shader.set_mat4(name, glm::value_ptr(view_matrix)); break;
        case UNIFORM_PROJECTION: shader.set_mat4(name, glm::value_ptr(projection_matrix)); break;
        case UNIFORM_BONE_MATRICES:
            // The bone arrays go up only when their pointer is set and skinning is above 0. Each
            // uploads bone_count elements.
            if (bone_matrices && skinning > 0) shader.set_mat4_array(name, bones, bone_matrices);
            break;
        case UNIFORM_BONE_VEC4_0:
        case UNIFORM_BONE_VEC4_1:
        case UNIFORM_BONE_VEC4_2: {
            // The three bone vec4 codes are taken as consecutive, so subtracting the first one
            // picks bone_vec4s[0], [1] or [2].
            const float* values = bone_vec4s[descriptor.code - UNIFORM_BONE_VEC4_0];
            if (values && skinning > 0) shader.set_vec4_array(name, bones, values);
            break;
        }
        case UNIFORM_BONE_MAT3:
            // The 3x3 bone array depends only on its pointer, whatever the skinning value.
            if (bone_mat3s) shader.set_mat3_array(name, bones, bone_mat3s);
            break;
        case UNIFORM_SKINNING: shader.set_int(name, &skinning); break;
        case UNIFORM_PALETTE:
            if (palette) shader.set_vec4_array(name, static_cast<int>(palette_count), palette);
            break;
        case UNIFORM_INVERT_MATRIX: shader.set_mat4(name, glm::value_ptr(invert_matrix)); break;
        case UNIFORM_DRAW_COLOR: shader.set_vec4(name, draw_color); break;
        case UNIFORM_MODEL_VIEW: {
            // The matrices are column-major, so the world matrix applies first, then the view.
            const glm::mat4 model_view = view_matrix * world_matrix;
            shader.set_mat4(name, glm::value_ptr(model_view));
            break;
        }
        case UNIFORM_NORMAL_MATRIX: {
            // The inverse-transpose of the model-view's upper 3x3 keeps normals perpendicular to
            // surfaces under non-uniform scale.
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(view_matrix * world_matrix)));
            shader.set_mat3_array(name, 1, glm::value_ptr(normal));
            break;
        }
        case UNIFORM_EXTRA_MATRIX: shader.set_mat4(name, glm::value_ptr(extra_matrix)); break;
        case UNIFORM_CAMERA_POSITION: {
            // Takes the negated translation column of the view matrix. A view with translation
            // (-1, -2, -3) and no rotation gives (1, 2, 3).
            const float position[3] = {-view_matrix[3][0], -view_matrix[3][1], -view_matrix[3][2]};
            shader.set_vec3(name, position);
            break;
        }
        case UNIFORM_VEC4_VALUE: shader.set_vec4(name, value); break;
        case UNIFORM_VEC3_VALUE: shader.set_vec3(name, value); break;
        case UNIFORM_VEC2_VALUE: shader.set_vec2(name, value); break;
        // Only the first float of the value is read.
        case UNIFORM_FLOAT_VALUE: shader.set_float(name, *value); break;
        // Unknown codes upload nothing.
        default: break;
    }
}

}  // namespace ae

// The built-in shader database read on the render-device layer, with the lookups a test draw
// makes by database name: programs by their define choices, uniforms and samplers, and the
// interface check of a linked program against the database's tables.
#pragma once

#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/gfx/gfx_fixture.h"
#include "engine/rendering/resource-manager/shader_database.h"
#include "support/shader_program_checks.h"

namespace ae::test {

class BuiltinDatabaseTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        db = std::make_unique<ShaderDatabase>();
        ASSERT_TRUE(db->read_builtin());
    }
    void TearDown() override {
        db.reset();
        frame();
        GfxTest::TearDown();
    }

    gfx::ProgramHandle program(const std::string& name, const std::map<std::string, std::string>& choices = {}) {
        ShaderDefineChoices hashed;
        for (const auto& choice : choices) hashed[HashedName(choice.first.c_str())] = HashedName(choice.second.c_str());
        return db->get_program(HashedName(name.c_str()), hashed);
    }
    // Render thread. `values` holds whole elements of the registered type.
    void uniform(const char* name, const std::vector<float>& values) {
        const ShaderUniform found = db->find_uniform(HashedName(name));
        ASSERT_TRUE(gfx::is_valid(found.handle)) << name;
        gfx::set_uniform(found.handle, values.data(), uint16_t(values.size() / gfx::uniform_element_floats(found.type)));
    }
    // Render thread.
    void bind(const char* sampler, gfx::TextureHandle texture) {
        const uint32_t found = db->find_sampler(HashedName(sampler));
        ASSERT_NE(found & 0xFFFF, ShaderDatabase::k_no_sampler) << sampler;
        gfx::set_texture(uint8_t(found >> 16), gfx::UniformHandle{uint16_t(found & 0xFFFF)}, texture);
    }
    // What program_interface_faults finds in the program's GL object; `extra` as there. Render
    // thread, after the frame that made it.
    std::vector<std::string> interface_faults(gfx::ProgramHandle handle,
                                              const std::map<std::string, RegisteredUniform>& extra = {}) {
        FindUniform find_uniform = [&](const std::string& name, RegisteredUniform& found) {
            const ShaderUniform registered = db->find_uniform(HashedName(name.c_str()));
            found = {registered.type, registered.count};
            return gfx::is_valid(registered.handle);
        };
        FindSampler find_sampler = [&](const std::string& name, uint8_t& stage) {
            const uint32_t registered = db->find_sampler(HashedName(name.c_str()));
            stage = uint8_t(registered >> 16);
            return (registered & 0xFFFF) != ShaderDatabase::k_no_sampler;
        };
        return program_interface_faults(GLuint(gfx::get_internal(handle)), find_uniform, find_sampler, extra);
    }

    std::unique_ptr<ShaderDatabase> db;
};

}  // namespace ae::test

// The first request of each variant of every built-in program (the mesh side's and the effects'
// alike) through the built-in shader database, against bare GL compiling and linking the same two
// texts: "ratio_to_bare" is
// the database's and the layer's cost on top of the driver's, "first_ms" the time a draw waits
// for the variant the first time. The driver's shader cache is off, so every run compiles.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_gl.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/gfx/shader_blob.h"
#include "engine/rendering/resource-manager/builtin_shader_data.h"
#include "engine/rendering/resource-manager/shader_database.h"
#include "engine/rendering/resource-manager/shader_database_format.h"

namespace {

struct Variant {
    std::string program;
    ae::ShaderDefineChoices choices;
    std::string vertex;
    std::string fragment;
};

// Compiles and links the texts as the layer's GL objects are made, then deletes them.
void bare_compile_and_link(const Variant& variant) {
    GLuint program = glCreateProgram();
    for (const std::string* text : {&variant.vertex, &variant.fragment}) {
        GLuint shader = glCreateShader(text == &variant.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        const char* source = text->c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    if (variant.vertex.find("v_transformFeedbackOut") != std::string::npos) {
        const char* varyings[] = {"v_transformFeedbackOut"};
        glTransformFeedbackVaryings(program, 1, varyings, GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDeleteProgram(program);
    glFinish();
}

void BM_FirstGetProgram(benchmark::State& state, const Variant& variant) {
    ae::bench::on_render_worker(state, [&](ae::Context*) {
        if (!gfx::init()) {
            state.SkipWithError("no render device");
            return;
        }
        double layer_seconds = 0;
        for (auto _ : state) {
            state.PauseTiming();
            auto database = std::make_unique<ae::ShaderDatabase>();
            database->read_builtin();
            gfx::frame();
            state.ResumeTiming();
            const auto started = std::chrono::steady_clock::now();
            const gfx::ProgramHandle handle = database->get_program(ae::HashedName(variant.program.c_str()), variant.choices);
            gfx::frame();
            glFinish();
            layer_seconds += ae::bench::seconds_since(started);
            state.PauseTiming();
            if (!gfx::is_valid(handle) || !gfx::get_internal(handle)) state.SkipWithError("the variant did not link");
            database.reset();
            gfx::frame();
            state.ResumeTiming();
        }
        const long long count = static_cast<long long>(state.iterations());
        state.counters["first_ms"] = count ? layer_seconds * 1000.0 / double(count) : 0;
        ae::bench::report_ratio_to_bare(state, layer_seconds, count, [&] { bare_compile_and_link(variant); });
        gfx::shutdown();
    });
}

// One benchmark per variant, named by the program and its choices.
bool register_variants() {
    // Before the first context: the driver reads it when it opens the display.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    const ae::BuiltinShaderData data = ae::builtin_shader_data();
    static ae::ShaderDatabaseFile file;
    std::string error;
    if (!ae::parse_shader_database(data.data, data.size, file, error)) return false;
    static std::vector<Variant> variants;
    variants.reserve(file.shaders.size() / 2);
    for (const ae::ShaderDatabaseFile::Program& program : file.programs) {
        const uint32_t count = ae::count_variants(program);
        for (uint32_t v = 0; v < count; ++v) {
            Variant variant{program.name, {}, {}, {}};
            std::vector<std::string> chosen(program.groups.size());
            // The last group varies fastest.
            uint32_t rest = v;
            for (size_t g = program.groups.size(); g-- > 0;) {
                const ae::ShaderDatabaseFile::Group& group = program.groups[g];
                const std::string& define = group.defines[rest % group.defines.size()];
                rest /= uint32_t(group.defines.size());
                variant.choices[ae::HashedName(group.name.c_str())] = ae::HashedName(define.c_str());
                if (group.defines.size() > 1) chosen[g] = "/" + define;
            }
            std::string label = program.name;
            for (const std::string& part : chosen) label += part;
            gfx::ShaderBlob blobs[2];
            for (int stage = 0; stage < 2; ++stage) {
                const ae::ShaderDatabaseFile::Shader& shader = file.shaders[program.first + 2 * v + uint32_t(stage)];
                if (!gfx::parse_shader_blob(shader.data, shader.size, blobs[stage], error)) return false;
            }
            variant.vertex = blobs[0].code;
            variant.fragment = blobs[1].code;
            variants.push_back(std::move(variant));
            const Variant& kept = variants.back();
            benchmark::RegisterBenchmark(("BM_FirstGetProgram/" + label).c_str(),
                                         [&kept](benchmark::State& state) { BM_FirstGetProgram(state, kept); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
    }
    return true;
}

const bool k_registered = register_variants();

}  // namespace

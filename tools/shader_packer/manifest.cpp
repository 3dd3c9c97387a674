/*
 * read_manifest parses the JSON with cJSON into a ShaderDatabaseFile: tag, programs, uniforms and
 * samplers, stopping at the first fault with one message in `error`. Each program must start where
 * the ones before it end, at two shaders per variant, and state the variant count that
 * ae::count_variants derives from its groups. The shader list is sized from that total and left as
 * {nullptr, 0} entries.
 */
#include "manifest.h"

#include <cJSON.h>

#include <cstdlib>
#include <memory>

namespace packer {

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Returns false so a caller can report and return in one statement.
bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

bool text_of(const cJSON* object, const char* key, std::string& text) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!cJSON_IsString(item)) return false;
    text = item->valuestring;
    return true;
}

bool number_of(const cJSON* object, const char* key, uint32_t& value) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    // The range is checked before the cast, because converting an out-of-range double to uint32_t
    // is undefined; the round trip then rejects fractions, as 2.5 casts to 2 and 2.0 differs from
    // 2.5.
    if (!cJSON_IsNumber(item) || item->valuedouble < 0 || item->valuedouble > 0xFFFFFFFF ||
        item->valuedouble != double(uint32_t(item->valuedouble))) {
        return false;
    }
    value = uint32_t(item->valuedouble);
    return true;
}

const cJSON* array_of(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    // Null both when the key is missing and when it holds no array, so callers test one pointer.
    return cJSON_IsArray(item) ? item : nullptr;
}

bool read_program(const cJSON* item, uint32_t expected_first, ae::ShaderDatabaseFile::Program& program,
                  std::string& error) {
    // Read only to be compared with what the groups make.
    uint32_t variants = 0;
    const cJSON* groups = array_of(item, "groups");
    if (!text_of(item, "name", program.name) || !number_of(item, "first", program.first) ||
        !number_of(item, "variants", variants) || !groups) {
        return fail(error, "a program needs \"name\", \"first\", \"variants\" and \"groups\"");
    }
    const cJSON* group_item = nullptr;
    cJSON_ArrayForEach(group_item, groups) {
        ae::ShaderDatabaseFile::Group group;
        const cJSON* defines = array_of(group_item, "defines");
        if (!text_of(group_item, "group", group.name) || !defines) {
            return fail(error, "program \"" + program.name + "\": a group needs \"group\" and \"defines\"");
        }
        const cJSON* define = nullptr;
        cJSON_ArrayForEach(define, defines) {
            if (!cJSON_IsString(define)) return fail(error, "program \"" + program.name + "\": a define is not a string");
            group.defines.emplace_back(define->valuestring);
        }
        program.groups.push_back(std::move(group));
    }
    // With "lit" taking 4 shaders from 0, a "later" stating 2 reports "starts at shader 2 where
    // the programs before it end at 4".
    if (program.first != expected_first) {
        return fail(error, "program \"" + program.name + "\" starts at shader " + std::to_string(program.first) +
                               " where the programs before it end at " + std::to_string(expected_first));
    }
    // One group of two defines makes 2 variants, so a stated 3 fails here.
    if (ae::count_variants(program) != variants) {
        return fail(error, "program \"" + program.name + "\" states " + std::to_string(variants) +
                               " variants where its groups make " + std::to_string(ae::count_variants(program)));
    }
    return true;
}

uint32_t uniform_type(const std::string& name) {
    // 2, 3 and 4 are the numbers written into the database; 0xFFFFFFFF marks any other name as
    // unknown.
    if (name == "vec4") return 2;
    if (name == "mat3") return 3;
    if (name == "mat4") return 4;
    return 0xFFFFFFFF;
}

}  // namespace

bool read_manifest(const std::string& json, ae::ShaderDatabaseFile& database, std::string& error) {
    // The owner frees the parsed tree on every return, including each failure.
    Json root(cJSON_Parse(json.c_str()), cJSON_Delete);
    if (!root) return fail(error, "not JSON");
    // Reset first so nothing of an earlier manifest remains in the result.
    database = ae::ShaderDatabaseFile{};
    std::string tag;
    const cJSON* programs = array_of(root.get(), "programs");
    const cJSON* uniforms = array_of(root.get(), "uniforms");
    const cJSON* samplers = array_of(root.get(), "samplers");
    if (!text_of(root.get(), "tag", tag) || !programs || !uniforms || !samplers) {
        return fail(error, "the manifest needs \"tag\", \"programs\", \"uniforms\" and \"samplers\"");
    }
    // Base 0 reads "0x01020304" as hex and "1" as decimal; text that is no number at all gives 0.
    database.tag = uint32_t(std::strtoul(tag.c_str(), nullptr, 0));
    uint32_t next_first = 0;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, programs) {
        ae::ShaderDatabaseFile::Program program;
        if (!read_program(item, next_first, program, error)) return false;
        // Two shaders per variant, vertex and fragment: 2 variants advance the next start by 4.
        next_first += 2 * ae::count_variants(program);
        database.programs.push_back(std::move(program));
    }
    database.shaders.assign(next_first, ae::ShaderDatabaseFile::Shader{nullptr, 0});
    cJSON_ArrayForEach(item, uniforms) {
        ae::ShaderDatabaseFile::Uniform uniform;
        std::string type;
        if (!text_of(item, "name", uniform.name) || !text_of(item, "type", type) ||
            !number_of(item, "count", uniform.count)) {
            return fail(error, "a uniform needs \"name\", \"type\" and \"count\"");
        }
        uniform.type = uniform_type(type);
        // An unknown type stops the read before the uniform is kept.
        if (uniform.type == 0xFFFFFFFF) return fail(error, "uniform \"" + uniform.name + "\": type is vec4, mat3 or mat4");
        database.uniforms.push_back(std::move(uniform));
    }
    cJSON_ArrayForEach(item, samplers) {
        ae::ShaderDatabaseFile::Sampler sampler;
        if (!text_of(item, "name", sampler.name) || !number_of(item, "stage", sampler.stage)) {
            return fail(error, "a sampler needs \"name\" and \"stage\"");
        }
        database.samplers.push_back(std::move(sampler));
    }
    return true;
}

}  // namespace packer

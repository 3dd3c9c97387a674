/*
 * Packs a shader database from its manifest and sources. For each program, it loads both stages,
 * checks the fragment inputs against the vertex outputs, and builds one vertex and one fragment
 * blob per variant, with the variant's prelude text in front of the body. The blobs are kept in a
 * vector sized by the manifest's shader list. Only after every program succeeds does the database
 * get pointers into that vector and get written, so the vector must stay alive until the write.
 */
#include "shader_packer.h"

#include <fstream>

#include "glsl_source.h"
#include "manifest.h"

namespace packer {

namespace {

bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// A file counts as present when it can be opened for reading.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

struct ProgramSources {
    std::string vertex;
    std::string fragment;
};

bool load_program(const std::string& dir, const std::string& name, ProgramSources& sources, std::string& error) {
    const bool has_vs = exists(dir + "/" + name + ".vs");
    const bool has_fs = exists(dir + "/" + name + ".fs");
    // Missing both files and missing only one of them get separate messages.
    if (!has_vs && !has_fs) return fail(error, "program \"" + name + "\" has no .vs and .fs");
    if (has_vs != has_fs) return fail(error, "program \"" + name + "\" has only one of its .vs and .fs");
    return load_source(dir, name + ".vs", sources.vertex, error) && load_source(dir, name + ".fs", sources.fragment, error);
}

// Both stages' hash, after checking that every fragment input is a vertex output of the same type.
bool link_interface(const std::string& name, const ProgramSources& sources, uint32_t& hash, std::string& error) {
    // Declarations come keyed by name with the type as value, so lookup is by name and the
    // comparison is on type.
    const auto outputs = interface_declarations(sources.vertex, "out");
    for (const auto& input : interface_declarations(sources.fragment, "in")) {
        const auto output = outputs.find(input.first);
        if (output == outputs.end() || output->second != input.second) {
            return fail(error, "program \"" + name + "\": fragment input " + input.second + " " + input.first +
                                   " has no vertex output of that name and type");
        }
    }
    // The hash covers every vertex output, including any the fragment stage never reads.
    hash = interface_hash(outputs);
    return true;
}

}  // namespace

std::vector<uint8_t> shader_blob(bool vertex, uint32_t hash, const std::string& code) {
    std::vector<uint8_t> blob = {uint8_t(vertex ? 'V' : 'F'), 'S', 'H', 5};
    auto put_u32 = [&](uint32_t value) {
        // Writes little-endian, so 0x01020304 becomes the bytes 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8) blob.push_back(uint8_t(value >> shift));
    };
    put_u32(hash);
    blob.push_back(0);  // uniform count, 16 bits
    blob.push_back(0);
    // The length excludes the terminating 0 pushed after the text.
    put_u32(uint32_t(code.size()));
    blob.insert(blob.end(), code.begin(), code.end());
    blob.push_back(0);
    return blob;
}

uint32_t interface_hash(const std::map<std::string, std::string>& vertex_outputs) {
    // These are the FNV-1a offset basis and prime. std::map iterates in name order, so the hash
    // does not depend on declaration order.
    uint32_t hash = 2166136261u;
    for (const auto& output : vertex_outputs) {
        for (char c : output.second + " " + output.first + ";") hash = (hash ^ uint8_t(c)) * 16777619u;
    }
    return hash;
}

bool pack_database(const std::string& manifest_path, const std::string& source_dir, std::vector<uint8_t>& out,
                   std::string& error) {
    std::string json;
    if (!read_text(manifest_path, json)) return fail(error, "cannot read " + manifest_path);
    ae::ShaderDatabaseFile database;
    // The manifest's own message is kept and prefixed with the manifest path.
    if (!read_manifest(json, database, error)) return fail(error, manifest_path + ": " + error);
    const VariantPrelude prelude(database);
    std::vector<std::vector<uint8_t>> blobs(database.shaders.size());
    for (const ae::ShaderDatabaseFile::Program& program : database.programs) {
        ProgramSources sources;
        uint32_t hash = 0;
        if (!load_program(source_dir, program.name, sources, error) ||
            !link_interface(program.name, sources, hash, error)) {
            return false;
        }
        for (uint32_t variant = 0; variant < ae::count_variants(program); ++variant) {
            const std::string head = prelude.text(program, variant);
            // Each variant takes two consecutive slots, vertex then fragment. With first 10,
            // variant 3 uses slots 16 and 17.
            const uint32_t index = program.first + 2 * variant;
            blobs[index] = shader_blob(true, hash, head + sources.vertex);
            blobs[index + 1] = shader_blob(false, hash, head + sources.fragment);
            for (uint32_t stage = index; stage <= index + 1; ++stage) {
                // The limit applies to the whole blob, header and terminator included.
                if (blobs[stage].size() > ae::k_max_database_shader_size) {
                    return fail(error, "program \"" + program.name + "\" variant " + std::to_string(variant) +
                                           ": a compiled shader of " + std::to_string(blobs[stage].size()) +
                                           " bytes, where a database holds less than 64 KiB");
                }
            }
        }
    }
    // Any slot no program filled keeps an empty blob of size 0.
    for (size_t i = 0; i < blobs.size(); ++i) database.shaders[i] = {blobs[i].data(), uint32_t(blobs[i].size())};
    out = ae::write_shader_database(database);
    return true;
}

}  // namespace packer

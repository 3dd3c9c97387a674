// Packs a shader database: every variant of every program of the manifest, compiled from the
// sources into a blob the render device reads, then the database file around them.
//
// Source layout (README.md here has the whole of it): programs.json lists the programs in file
// order with their first shader index, variant count and define groups, then the uniform and
// sampler tables; <program>.vs and <program>.fs are GLSL ES 3.00 bodies without a #version line,
// with `#include "name.glsl"` lines for shared code of the same folder. Each variant's text is
// `#version 300 es`, one `#define <NAME> <k>` per define name of the manifest (NYXA_DISABLED 0,
// NYXA_ENABLED 1, the others from 2 in order of first appearance), one `#define <GROUP> <CHOICE>`
// per group of the program, then the body. Every program of the manifest must have both files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace packer {

// A blob as the render device reads it: tag ('V' or 'F', 'S', 'H', 5), the interface hash, an
// empty uniform list (the device finds uniforms by name in the linked program), the text's length,
// the text and a terminating 0.
std::vector<uint8_t> shader_blob(bool vertex, uint32_t hash, const std::string& code);

// The hash both stages of a program carry: FNV-1a over the vertex outputs ("type name;" by name).
uint32_t interface_hash(const std::map<std::string, std::string>& vertex_outputs);

// The database bytes for `manifest_path` with the sources of `source_dir`; false with the reason in
// `error` when a program lacks a stage, a fragment input has no vertex output of its
// name and type, a blob reaches 64 KiB or the manifest is wrong.
bool pack_database(const std::string& manifest_path, const std::string& source_dir, std::vector<uint8_t>& out,
                   std::string& error);

}  // namespace packer

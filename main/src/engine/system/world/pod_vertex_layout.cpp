/*
 * Turns one vertex data block of a model mesh into a device layout in two passes. The block's
 * attributes are gathered and sorted by offset, then walked into a list of pieces. Each piece is
 * either a named, typed attribute or a run of skipped bytes, and a gap piece is inserted wherever
 * an attribute starts past the end of the one before. Bytes left after the last attribute either
 * widen it or become a final skip. The pieces are then emitted in order, so the layout's offsets
 * follow the block's bytes.
 */
#include "engine/system/world/pod_vertex_layout.h"

#include <algorithm>
#include <vector>

#include "engine/rendering/pod/pod_data_type.h"
#include "engine/rendering/pod/pod_mesh.h"

namespace ae {

namespace {

using pvr::assets::PODVertexAttribute;

struct SemanticAttrib {
    const char* semantic;
    gfx::Attrib::Enum attrib;
};

// Searched in order, and the first semantic that matches wins. Two names lead to Color0, so either
// spelling of a mesh's colours reaches the same shader input.
constexpr SemanticAttrib k_semantics[] = {
    {"POSITION", gfx::Attrib::Position},  {"NORMAL", gfx::Attrib::Normal},     {"TANGENT", gfx::Attrib::Tangent},
    {"BINORMAL", gfx::Attrib::Bitangent}, {"UV0", gfx::Attrib::TexCoord0},     {"UV1", gfx::Attrib::TexCoord1},
    {"COLOR_0", gfx::Attrib::Color0},     {"BONEINDEX", gfx::Attrib::Indices}, {"BONEWEIGHT", gfx::Attrib::Weight},
    // The reader names a mesh's colours so.
    {"VERTEXCOLOR", gfx::Attrib::Color0},
};

// How the device reads one element of a data type; the byte-packed 32-bit types (colours, UBYTE4)
// are read as four bytes per element.
struct DeviceType {
    bool readable = false;
    gfx::AttribType::Enum type = gfx::AttribType::Float;
    bool normalized = false;
    uint32_t per_element = 1;  // device components one element gives
};

// The default, unreadable entry turns any other data type into skipped bytes. `indices` turns
// normalization off for bone indices, so the shader gets the index values themselves rather than
// values scaled into a unit range.
DeviceType device_type(uint32_t data_type, bool indices) {
    switch (data_type) {
        case 1: return {true, gfx::AttribType::Float, false, 1};
        case 10: return {true, gfx::AttribType::Uint8, false, 1};
        case 15: return {true, gfx::AttribType::Uint8, !indices, 1};
        case 11: return {true, gfx::AttribType::Int16, false, 1};
        case 12: return {true, gfx::AttribType::Int16, !indices, 1};
        case 7: return {true, gfx::AttribType::Uint8, false, 4};
        case 4: case 5: case 6: case 18: return {true, gfx::AttribType::Uint8, !indices, 4};
        default: return {};
    }
}

// Count, returned for a semantic not in the table, is what the layout treats as skipped bytes.
gfx::Attrib::Enum attrib_of(const PODVertexAttribute& attribute) {
    for (const SemanticAttrib& entry : k_semantics) {
        if (attribute.semantic == pvr::HashedString(entry.semantic)) return entry.attrib;
    }
    return gfx::Attrib::Count;
}

// One piece of the layout: an attribute, or bytes the device skips.
struct Piece {
    gfx::Attrib::Enum attrib = gfx::Attrib::Count;  // Count: skipped
    DeviceType type;
    uint32_t components = 0;
    uint32_t bytes = 0;
};

void skip(gfx::VertexLayout& layout, uint32_t bytes) {
    // Skips are issued in runs of at most 255 bytes, the widest one call takes as a byte: 600
    // bytes become 255, 255 and 90.
    for (; bytes > 0xff; bytes -= 0xff) layout.skip(0xff);
    if (bytes) layout.skip(uint8_t(bytes));
}

}  // namespace

gfx::VertexLayout pod_vertex_layout(const pvr::assets::PODMesh& mesh, uint32_t block) {
    gfx::VertexLayout layout;
    layout.begin();
    if (block >= mesh.get_data_blocks().size()) return layout;
    const uint32_t stride = mesh.get_data_blocks()[block].stride;
    std::vector<const PODVertexAttribute*> attributes;
    for (const PODVertexAttribute& attribute : mesh.get_vertex_attributes()) {
        if (attribute.data_block == block) attributes.push_back(&attribute);
    }
    std::sort(attributes.begin(), attributes.end(),
              [](const PODVertexAttribute* a, const PODVertexAttribute* b) { return a->offset < b->offset; });

    std::vector<Piece> pieces;
    uint32_t offset = 0;
    for (const PODVertexAttribute* attribute : attributes) {
        // One that overlaps the attribute before it cannot be laid out beside it.
        if (attribute->offset < offset) continue;
        const uint32_t element = pvr::assets::pod_data_type_width(attribute->data_type);
        const uint32_t bytes = element * attribute->width;
        // A zero-sized attribute, or one reaching past the stride, is dropped without moving
        // `offset`, so its bytes end up in the next gap piece or the final skip.
        if (bytes == 0 || attribute->offset + bytes > stride) continue;
        // For example, an attribute at 16 after one ending at 12 gives a 4-byte skip first.
        if (attribute->offset > offset) pieces.push_back(Piece{gfx::Attrib::Count, {}, 0, attribute->offset - offset});
        Piece piece{attrib_of(*attribute), {}, 0, bytes};
        piece.type = device_type(attribute->data_type, piece.attrib == gfx::Attrib::Indices);
        // A packed 32-bit type of width 1 gives four Uint8 components; more than four cannot be
        // one attribute, so such a piece is skipped whole.
        piece.components = attribute->width * piece.type.per_element;
        if (piece.attrib == gfx::Attrib::Count || !piece.type.readable || piece.components > 4) {
            piece.attrib = gfx::Attrib::Count;
        }
        pieces.push_back(piece);
        offset = attribute->offset + bytes;
    }
    // Bytes after the last attribute widen it when they make whole elements of it (a padded
    // two-float UV read as four), otherwise they are skipped.
    if (offset < stride) {
        Piece* last = pieces.empty() ? nullptr : &pieces.back();
        const uint32_t rest = stride - offset;
        // The size of one of the last attribute's elements: a three-float normal gives 12 / 3 = 4,
        // and 4 trailing bytes make it four components and 16 bytes.
        const uint32_t element_bytes = last && last->components ? last->bytes / last->components : 0;
        if (last && last->attrib != gfx::Attrib::Count && element_bytes && rest % element_bytes == 0 &&
            last->components + rest / element_bytes <= 4) {
            last->components += rest / element_bytes;
            last->bytes += rest;
        } else {
            pieces.push_back(Piece{gfx::Attrib::Count, {}, 0, rest});
        }
    }
    bool any = false;
    for (const Piece& piece : pieces) {
        if (piece.attrib == gfx::Attrib::Count) {
            skip(layout, piece.bytes);
            continue;
        }
        layout.add(piece.attrib, uint8_t(piece.components), piece.type.type, piece.type.normalized);
        any = true;
    }
    layout.end();
    // When no readable attribute was added, a fresh layout is returned in place of one made only
    // of skips.
    return any ? layout : gfx::VertexLayout().begin();
}

}  // namespace ae

/*
 * Builds a vertex layout by appending attributes. Each add records an attribute at the current
 * stride and grows the stride by its size; skip grows the stride without adding an attribute.
 * Elements are stored by enum slot, but their offsets follow the order of the add calls.
 */
#include "engine/rendering/gfx/vertex_layout.h"

#include <cstring>

namespace gfx {

namespace {

const char* const k_attrib_names[Attrib::Count] = {
    "a_position",      "a_normal",        "a_tangent",       "a_bitangent",     "a_color0",
    "a_color1",        "a_color2",        "a_color3",        "a_indices",       "a_weight",
    "a_texcoord0",     "a_texcoord1",     "a_texcoord2",     "a_texcoord3",     "a_texcoord4",
    "a_texcoord5",     "a_texcoord6",     "a_texcoord7",     "a_morphtarget0",  "a_morphtarget1",
    "a_morphtarget2",  "a_morphtarget3",  "a_morphtarget4",  "a_morphtarget5",  "a_morphtarget6",
    "a_morphtarget7",  "a_morphtarget8",  "a_morphtarget9",  "a_morphtarget10", "a_morphtarget11",
    "a_morphtarget12", "a_morphtarget13", "a_morphtarget14", "a_morphtarget15",
};

// Byte size of one component, indexed by AttribType value.
constexpr uint8_t k_type_size[AttribType::Count] = {1, 2, 4};

}  // namespace

VertexLayout& VertexLayout::begin() {
    *this = VertexLayout();
    return *this;
}

VertexLayout& VertexLayout::add(Attrib::Enum attrib, uint8_t num, AttribType::Enum type, bool normalized,
                                bool as_int) {
    // Invalid arguments are ignored without any signal, and the layout stays as it was.
    if (attrib >= Attrib::Count || type >= AttribType::Count || num < 1 || num > 4) return *this;
    // For example, 3 components of a 4-byte type at stride 0 give offset 0 and stride 12; adding 4
    // one-byte components then gives offset 12 and stride 16. Adding the same attribute again
    // replaces its element, but its earlier bytes stay in the stride.
    _elements[attrib] = Element{num, type, normalized, as_int, _stride};
    _stride = uint16_t(_stride + num * k_type_size[type]);
    return *this;
}

VertexLayout& VertexLayout::skip(uint8_t bytes) {
    _stride = uint16_t(_stride + bytes);
    return *this;
}

bool VertexLayout::empty() const {
    for (const Element& element : _elements) {
        if (element.num != 0) return false;
    }
    return true;
}

const char* attrib_name(Attrib::Enum attrib) { return attrib < Attrib::Count ? k_attrib_names[attrib] : ""; }

Attrib::Enum attrib_from_name(const char* name) {
    for (uint8_t i = 0; i < Attrib::Count; ++i) {
        // A linear search that needs an exact, case-sensitive match; Attrib::Count comes back when
        // no name matches.
        if (std::strcmp(k_attrib_names[i], name) == 0) return Attrib::Enum(i);
    }
    return Attrib::Count;
}

}  // namespace gfx

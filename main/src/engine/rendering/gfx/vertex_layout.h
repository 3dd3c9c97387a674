// How the attributes of one vertex lie in a buffer: built with begin, add or skip, end.
#pragma once

#include <cstdint>

#include "engine/rendering/gfx/gfx_types.h"

namespace gfx {

class VertexLayout {
public:
    struct Element {
        uint8_t num = 0;  // 0: the attribute is absent
        AttribType::Enum type = AttribType::Float;
        bool normalized = false;
        bool as_int = false;
        uint16_t offset = 0;
    };

    VertexLayout& begin();
    VertexLayout& add(Attrib::Enum attrib, uint8_t num, AttribType::Enum type, bool normalized = false,
                      bool as_int = false);
    VertexLayout& skip(uint8_t bytes);
    void end() {}

    bool has(Attrib::Enum attrib) const { return attrib < Attrib::Count && _elements[attrib].num != 0; }
    const Element& element(Attrib::Enum attrib) const { return _elements[attrib]; }
    uint16_t stride() const { return _stride; }
    // No attribute at all: such a layout cannot describe a vertex buffer.
    bool empty() const;

private:
    Element _elements[Attrib::Count];
    uint16_t _stride = 0;
};

// The shader attribute name of an attribute ("a_position" ... "a_texcoord7", "a_morphtarget0" ...).
const char* attrib_name(Attrib::Enum attrib);
// The attribute a shader attribute name stands for, or Attrib::Count.
Attrib::Enum attrib_from_name(const char* name);

}  // namespace gfx

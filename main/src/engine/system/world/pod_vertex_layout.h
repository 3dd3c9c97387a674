// The device layout of one data block of a model mesh's vertices: the block's attributes by offset,
// each as the shader attribute its semantic names and in the type its data has. Attributes the
// shaders have no name for, types the device cannot read and gaps between attributes become
// skipped bytes, so the layout always spans the block's whole stride.
#pragma once

#include "engine/rendering/gfx/vertex_layout.h"

namespace pvr::assets {
class PODMesh;
}

namespace ae {

// An empty layout when the mesh has no such block or nothing in it the shaders can read.
gfx::VertexLayout pod_vertex_layout(const pvr::assets::PODMesh& mesh, uint32_t block);

}  // namespace ae

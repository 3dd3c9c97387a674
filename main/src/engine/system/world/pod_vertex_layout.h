// The device layout of a model mesh's vertices: its attributes by offset in the first data block,
// each as the shader attribute its semantic names and in the type its data has. Attributes the
// shaders have no name for, types the device cannot read and gaps between attributes become
// skipped bytes, so the layout always spans the block's whole stride.
#pragma once

#include "engine/rendering/gfx/vertex_layout.h"

namespace pvr::assets {
class PODMesh;
}

namespace ae {

// An empty layout when the mesh has no data block or nothing the shaders can read.
gfx::VertexLayout pod_vertex_layout(const pvr::assets::PODMesh& mesh);

}  // namespace ae

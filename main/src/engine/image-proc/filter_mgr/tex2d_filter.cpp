/*
 * Creates the copy stage and builds it from the shared copy vertex and fragment shaders, with no
 * uniforms of its own.
 */
#include "engine/image-proc/filter_mgr/tex2d_filter.h"

#include "engine/filter_framework/copy_shaders.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

Tex2DFilter* Tex2DFilter::create() { return create_initialised_filter<Tex2DFilter>(); }

bool Tex2DFilter::init() { return init_with_shader_string(copy_vertex_shader(), copy_fragment_shader()); }

}  // namespace ae

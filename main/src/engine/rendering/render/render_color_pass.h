// A render target for materials that sample the scene drawn so far. Before its list is drawn it
// hands the source target's colour and depth textures to the materials that asked for them; after
// it, its own colour is blended over the source.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/rendering/render/render_target.h"

namespace ae {

class NyxaMaterial;

class RenderColorPass : public RenderTarget {
public:
    // The view the composite draws on; the scene renderer binds it to the main target.
    static constexpr gfx::ViewId k_composite_view = 5;

    RenderColorPass() = default;
    ~RenderColorPass() override;

    // Not owned; it outlives the pass's use of it.
    void set_source(RenderTarget* source) {
        if (source != _source) _source = source;
    }
    RenderTarget* get_source() const { return _source; }
    // The material samples the source's colour (or depth) under `sampler`; a material registered
    // again keeps only the later sampler.
    void register_material(const std::shared_ptr<NyxaMaterial>& material, const std::string& sampler, bool depth);
    const std::map<std::shared_ptr<NyxaMaterial>, std::string>& get_color_map() const { return _color_map; }
    const std::map<std::shared_ptr<NyxaMaterial>, std::string>& get_depth_map() const { return _depth_map; }

    // The source's textures under "RenderColorPass" and "RenderDepthPass", set on the registered
    // materials.
    void publish_pass_textures();
    // Draws the pass's colour over what its view holds, by alpha; skipped without "full_screen".
    void composite();

private:
    // Ordered by the material's address.
    std::map<std::shared_ptr<NyxaMaterial>, std::string> _color_map;
    std::map<std::shared_ptr<NyxaMaterial>, std::string> _depth_map;
    RenderTarget* _source = nullptr;
};

}  // namespace ae

// The script handle on the render materials of a node's model (or of one sub mesh): material
// effects and blending as keys, textures, a native texture, a uniform and the shader by method.
// Materials are shared with their components and replaced by them (a default material, a model
// removed), so the handle holds them weakly and passes over those already gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/utils/kvc.h"

namespace ae {

class NyxaMaterial;

class ARMaterial : public KVC {
public:
    explicit ARMaterial(const std::vector<std::shared_ptr<NyxaMaterial>>& materials);
    ~ARMaterial() override;
    ARMaterial(const ARMaterial&) = delete;
    ARMaterial& operator=(const ARMaterial&) = delete;

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    // Loads the texture (absolute path, or resolved against the case) and binds it to the sampler
    // of every material, the slot added where missing.
    void set_texture(const std::string& path, const std::string& sampler, unsigned flags, bool absolute);
    // Only materials that have the sampler, keeping the flags of the texture bound there.
    void replace_texture(const std::string& path, const std::string& sampler, bool absolute);
    // Points the sampler's bound texture at a GL texture made elsewhere; "map" is "s_texColor".
    void set_texture_id(int texture_id, const std::string& sampler);
    void set_uniform_vec4(const std::string& uniform, const ARVec4& value);
    void set_shader(const std::string& name);

    // The materials still alive, in list order.
    std::vector<std::shared_ptr<NyxaMaterial>> live_materials() const;

private:
    std::vector<std::weak_ptr<NyxaMaterial>> _materials;
};

}  // namespace ae

/*
 * Maps script property keys such as "rimLight/color" onto the effects of the wrapped render
 * materials through one table, k_keys, whose entries pair a key and its value type with an effect
 * slot, a setter and a getter. declare_properties announces every table key to the key-value base.
 * on_set_property looks the key up, refuses non-finite floats and vectors, then applies the setter
 * to each still-alive material that has the effect, or to the material itself for slot -1.
 * on_get_property runs the getter over the same materials, so the last material having the effect
 * decides the value. The texture, uniform and shader methods walk live_materials in the same way.
 */
#include "engine/warpper/ar_material.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/texture_files.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

// One key: the effect it needs (none for "blend/type") and how a value reaches it and back.
struct MaterialKey {
    const char* key;
    const std::type_info& type;
    int slot;  // an EffectSlot, or -1
    // Receives the material as well, so the slot -1 key can act on the material itself; the effect
    // pointer is null in that case.
    void (*set)(NyxaMaterial&, BaseEffect*, const void*);
    // Null for a write-only key; on_get_property then returns after only its "enabled" default.
    void (*get)(BaseEffect*, void*);
};

// Unchecked static downcast: each table entry uses it with the effect type belonging to its own
// slot, so the slot and the type must be changed together.
template <class Effect>
Effect& as(BaseEffect* effect) {
    return *static_cast<Effect*>(effect);
}

// Shared by every "/enabled" key, since enabled lives on BaseEffect and needs no downcast.
void set_enabled(NyxaMaterial&, BaseEffect* effect, const void* value) {
    effect->enabled = *static_cast<const bool*>(value);
}
void get_enabled(BaseEffect* effect, void* out) { *static_cast<bool*>(out) = effect->enabled; }

// Colours are kept 0..1 and seen by scripts 0..255.
void set_color(float* color, const void* value) {
    const auto& v = *static_cast<const ARVec3*>(value);
    // Example: a script value (255, 128, 0) is stored as (1.0, about 0.502, 0.0); nothing clamps,
    // so values outside 0..255 land outside 0..1.
    color[0] = v.x / 255.0f;
    color[1] = v.y / 255.0f;
    color[2] = v.z / 255.0f;
}
// Inverse of set_color: a stored 0.5 reads back as 127.5, so a round trip keeps fractions instead
// of rounding to whole numbers.
void get_color(const float* color, void* out) {
    *static_cast<ARVec3*>(out) = ARVec3(color[0] * 255.0f, color[1] * 255.0f, color[2] * 255.0f);
}

// Used only by keys whose declared type is float, which is what makes this read match the value
// behind the pointer.
float as_float(const void* value) { return *static_cast<const float*>(value); }

// find_key returns the first match and each key appears once, so the order of entries carries no
// meaning; declare_properties declares every entry with its type.
const MaterialKey k_keys[] = {
    {"bloom/enabled", typeid(bool), int(EffectSlot::Bloom), set_enabled, get_enabled},
    {"rimLight/enabled", typeid(bool), int(EffectSlot::RimLight), set_enabled, get_enabled},
    {"rimLight/color", typeid(ARVec3), int(EffectSlot::RimLight),
     [](NyxaMaterial&, BaseEffect* e, const void* v) { set_color(as<RimLightEffect>(e).color, v); },
     [](BaseEffect* e, void* out) { get_color(as<RimLightEffect>(e).color, out); }},
    {"rimLight/time", typeid(float), int(EffectSlot::RimLight),
     [](NyxaMaterial&, BaseEffect* e, const void* v) { as<RimLightEffect>(e).sweep = as_float(v); },
     [](BaseEffect* e, void* out) { *static_cast<float*>(out) = as<RimLightEffect>(e).sweep; }},
    {"silhouette/enabled", typeid(bool), int(EffectSlot::Silhouette), set_enabled, get_enabled},
    {"silhouette/color", typeid(ARVec3), int(EffectSlot::Silhouette),
     [](NyxaMaterial&, BaseEffect* e, const void* v) { set_color(as<SilhouetteEffect>(e).color, v); },
     [](BaseEffect* e, void* out) { get_color(as<SilhouetteEffect>(e).color, out); }},
    {"flow/enabled", typeid(bool), int(EffectSlot::Flow), set_enabled, get_enabled},
    {"flow/color", typeid(ARVec3), int(EffectSlot::Flow),
     [](NyxaMaterial&, BaseEffect* e, const void* v) { set_color(as<FlowEffect>(e).color, v); },
     [](BaseEffect* e, void* out) { get_color(as<FlowEffect>(e).color, out); }},
    // A speed of 0 or below would stop or reverse the phase the effect advances.
    {"flow/speed", typeid(float), int(EffectSlot::Flow),
     [](NyxaMaterial&, BaseEffect* e, const void* v) {
         // A refused speed is dropped without a log, unlike non-finite values: setting 0 or -1
         // leaves the previous speed in place.
         if (as_float(v) > 0.0f) as<FlowEffect>(e).speed = as_float(v);
     },
     [](BaseEffect* e, void* out) { *static_cast<float*>(out) = as<FlowEffect>(e).speed; }},
    {"blend/type", typeid(std::string), -1,
     [](NyxaMaterial& m, BaseEffect*, const void* v) { m.set_blend_type_by_name(*static_cast<const std::string*>(v)); },
     nullptr},
    {"grow/progress", typeid(float), int(EffectSlot::Grow),
     [](NyxaMaterial&, BaseEffect* e, const void* v) { as<GrowEffect>(e).progress = as_float(v); },
     [](BaseEffect* e, void* out) { *static_cast<float*>(out) = as<GrowEffect>(e).progress; }},
    {"grow/enabled", typeid(bool), int(EffectSlot::Grow), set_enabled, get_enabled},
    {"fade/opacity", typeid(float), int(EffectSlot::Fade),
     [](NyxaMaterial&, BaseEffect* e, const void* v) { as<FadeEffect>(e).alpha = as_float(v); },
     [](BaseEffect* e, void* out) { *static_cast<float*>(out) = as<FadeEffect>(e).alpha; }},
    {"fade/enabled", typeid(bool), int(EffectSlot::Fade), set_enabled, get_enabled},
};

// Linear scan over the fourteen entries; an unknown key yields null, and both property handlers
// then return without touching any material.
const MaterialKey* find_key(const std::string& key) {
    for (const MaterialKey& entry : k_keys) {
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

// Values that reach uniforms and effect colours: a NaN or an infinity would reach every draw of
// the material, so they are refused whole.
bool finite_value(const MaterialKey& entry, const void* value) {
    if (entry.type == typeid(float)) return std::isfinite(*static_cast<const float*>(value));
    if (entry.type == typeid(ARVec3)) {
        const auto& v = *static_cast<const ARVec3*>(value);
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    // Bools and the blend name carry no float, so they always pass.
    return true;
}

// Returns null when there is no resource system; both texture methods hand that result to the
// material as it is.
GpuTextureRef load(const std::string& path, uint32_t flags, bool absolute) {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    if (!resources) return nullptr;
    TextureSource source;
    // Points into path's buffer, which stays valid for the whole call, including load_texture.
    source.path = path.c_str();
    source.absolute = absolute;
    return resources->load_texture(source, HashedName(path.c_str()), flags);
}

}  // namespace

// Null entries are dropped here, so _materials holds only references that pointed at a material
// when the wrapper was made. The qualified call names this class's declare_properties explicitly.
ARMaterial::ARMaterial(const std::vector<std::shared_ptr<NyxaMaterial>>& materials) {
    enter_live_wrapper(this, WrapperKind::Material);
    for (const auto& material : materials) {
        if (material) _materials.push_back(material);
    }
    ARMaterial::declare_properties();
}

ARMaterial::~ARMaterial() { leave_live_wrapper(this); }

void ARMaterial::declare_properties() {
    for (const MaterialKey& entry : k_keys) declare_property(entry.key, entry.type);
}

// Locks each weak reference once; the returned shared pointers keep those materials alive for the
// caller's loop, even if their components drop them in the meantime.
std::vector<std::shared_ptr<NyxaMaterial>> ARMaterial::live_materials() const {
    std::vector<std::shared_ptr<NyxaMaterial>> live;
    for (const auto& weak : _materials) {
        if (auto material = weak.lock()) live.push_back(std::move(material));
    }
    return live;
}

void ARMaterial::on_set_property(const std::string& key, const std::string&, const std::string&, const void* value) {
    const MaterialKey* entry = find_key(key);
    // Unknown keys are ignored silently; the group and name arguments are not consulted.
    if (!entry || !entry->set) return;
    if (!finite_value(*entry, value)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "refused a value that is not finite for %s\n", key.c_str());
        return;
    }
    for (const auto& material : live_materials()) {
        // For slot -1 (blend/type) no effect is looked up. Otherwise a material lacking the effect
        // is skipped: setting flow/color on three materials, only one of which has a flow effect,
        // changes only that one.
        BaseEffect* effect = entry->slot < 0 ? nullptr : material->effects.get_effect(entry->slot);
        if (entry->slot < 0 || effect) entry->set(*material, effect, value);
    }
}

void ARMaterial::on_get_property(const std::string& key, const std::string&, const std::string& name, void* out) {
    // Enabled keys are set to false first, so a key that no material has an effect for reads as
    // disabled; other types leave whatever out already held.
    if (name == "enabled") *static_cast<bool*>(out) = false;
    const MaterialKey* entry = find_key(key);
    if (!entry || !entry->get) return;
    for (const auto& material : live_materials()) {
        // Each material that has the effect overwrites out, so with several materials the last one
        // in list order wins.
        if (BaseEffect* effect = material->effects.get_effect(entry->slot)) entry->get(effect, out);
    }
}

void ARMaterial::set_texture(const std::string& path, const std::string& sampler, unsigned flags, bool absolute) {
    for (const auto& material : live_materials()) {
        // A live texture already there is removed first, so the sampler ends up with only the new
        // one; a sampler without one simply gains it.
        if (is_live(material->get_texture(sampler.c_str()))) material->remove_texture(sampler.c_str());
        // The load runs once per material, each time with the same path and flags.
        material->set_texture(load(path, flags, absolute), sampler.c_str());
    }
}

void ARMaterial::replace_texture(const std::string& path, const std::string& sampler, bool absolute) {
    for (const auto& material : live_materials()) {
        if (!material->has_texture(sampler.c_str())) continue;
        const GpuTextureRef bound = material->get_texture(sampler.c_str());
        // The new texture takes over the sampler flags of the old one; a sampler that exists but
        // has no texture bound loads with flags 0.
        const uint32_t flags = bound ? bound->sampler_flags : 0;
        if (bound) material->remove_texture(sampler.c_str());
        material->set_texture(load(path, flags, absolute), sampler.c_str());
    }
}

void ARMaterial::set_texture_id(int texture_id, const std::string& sampler) {
    // A GL texture name is never negative; one would wrap round to an unrelated name.
    if (texture_id < 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "refused the texture id %d for %s\n", texture_id, sampler.c_str());
        return;
    }
    // Example: "map" becomes "s_texColor"; any other sampler name is used unchanged.
    const std::string slot = sampler == "map" ? "s_texColor" : sampler;
    for (const auto& material : live_materials()) {
        const GpuTextureRef bound = material->get_texture(slot.c_str());
        // Only the GPU handle of an already bound live texture is rebound; nothing is loaded, and
        // a sampler with no live texture is left alone. The non-negative id converts to uintptr_t
        // with its value kept.
        if (is_live(bound)) gfx::override_internal(bound->handle, static_cast<uintptr_t>(texture_id));
    }
}

void ARMaterial::set_uniform_vec4(const std::string& uniform, const ARVec4& value) {
    // Unpacked into a plain four-float array for the material; no finiteness check applies on this
    // path.
    const float vector[4] = {value.x, value.y, value.z, value.w};
    for (const auto& material : live_materials()) material->set_uniform_vec4(uniform, vector);
}

void ARMaterial::set_shader(const std::string& name) {
    // Only the program's hashed name changes, on every live material; nothing here checks that the
    // name exists.
    for (const auto& material : live_materials()) material->program = HashedName(name.c_str());
}

}  // namespace ae

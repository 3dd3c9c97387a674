/*
 * Implements the entity's life cycle, its component list and its per-frame steps. Components, made
 * from a record or by type id, are held as owned raw pointers in _components. Each is mirrored
 * into a per-kind cache slot and its frame steps are folded into _component_steps. Any change to
 * those steps, the callbacks, the billboard kind or the update handler recounts the entity's walk
 * bits, which move process-wide per-walk counters that the passes read through
 * any_entity_takes_part. Every recursive step reaches children only through the binding
 * component's child snapshot, and destruction releases the whole subtree's components before
 * deleting this entity's own.
 */
#include "engine/system/world/entity.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/log/log.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_factory.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_host.h"
#include "engine/system/world/world_object_lifetime.h"

namespace ae {

namespace {

// One counter per walk bit, holding how many live entities have that bit in _walks; only
// _set_walks changes it. Relaxed order is enough because only the counts are read, with no other
// data published alongside them.
std::atomic<long> g_walk_members[k_entity_walk_count];

}  // namespace

bool any_entity_takes_part(EntityWalk walk) {
    for (int i = 0; i < k_entity_walk_count; ++i) {
        // `walk` must be a single bit: ENTITY_WALK_RENDER (4) matches i = 2. A combined or unknown
        // value matches no bit and falls through to true, so the caller runs the walk rather than
        // skipping it.
        if (walk == 1u << i) return g_walk_members[i].load(std::memory_order_relaxed) > 0;
    }
    return true;
}

void Entity::_set_walks(unsigned walks) {
    for (int i = 0; i < k_entity_walk_count; ++i) {
        const unsigned bit = 1u << i;
        // Only bits that change move a counter, so repeating the same mask is harmless: going from
        // 0b0101 to 0b0110 gives bit 0 minus 1 and bit 1 plus 1, and leaves bit 2 alone.
        if ((walks & bit) != (_walks & bit)) g_walk_members[i].fetch_add(walks & bit ? 1 : -1, std::memory_order_relaxed);
    }
    _walks = walks;
}

void Entity::_refresh_walks() {
    unsigned walks = 0;
    // A handler stored as -1 counts as none here, matching the test in update_script.
    const auto handler = _event_handlers.find(k_entity_event_update);
    if (handler != _event_handlers.end() && handler->second != -1) walks |= ENTITY_WALK_SCRIPT;
    if ((_component_steps & COMPONENT_STEP_UPDATE) || _update_callback) walks |= ENTITY_WALK_UPDATE;
    if (_component_steps & COMPONENT_STEP_RENDER) walks |= ENTITY_WALK_RENDER;
    if ((_component_steps & COMPONENT_STEP_LATE_UPDATE) || _anchor || _billboard_kind > 0 || _late_update_callback) {
        walks |= ENTITY_WALK_LATE;
    }
    _set_walks(walks);
}

void Entity::set_billboard_kind(int kind) {
    _billboard_kind = kind;
    _refresh_walks();
}

void Entity::set_update_callback(Callback callback) {
    _update_callback = std::move(callback);
    _refresh_walks();
}

void Entity::set_late_update_callback(Callback callback) {
    _late_update_callback = std::move(callback);
    _refresh_walks();
}

void Entity::set_event_handler(int event_id, int function_id) {
    // Setting -1 keeps the map entry, but both _refresh_walks and update_script treat it as no
    // handler.
    _event_handlers[event_id] = function_id;
    _refresh_walks();
}

int Entity::get_event_handler(int event_id) const {
    const auto handler = _event_handlers.find(event_id);
    return handler == _event_handlers.end() ? -1 : handler->second;
}

// A frame longer than an hour is a stalled clock, not a step to replay; a rate of 0, below 0 or
// not finite steps nothing rather than reaching the int conversion undefined.
int frame_milliseconds(float rate) {
    constexpr float k_longest_frame_ms = 3600000.0f;
    const float milliseconds = 1.0f / rate;
    // A rate of 0 gives infinity, a negative rate gives a negative value and NaN stays NaN, so all
    // three return 0.
    if (!std::isfinite(milliseconds) || milliseconds < 0.0f) return 0;
    // The clamp keeps the float inside int range: a rate of 1e-9 gives 1e9 ms, which is cut to
    // 3600000 before floor and the conversion.
    return static_cast<int>(std::floor(std::min(milliseconds, k_longest_frame_ms)));
}

Entity::Entity(const std::string& name) : _name(name) { note_world_object_lifetime(this, WorldObjectKind::Entity, true); }

Entity::Entity(cproto::EntityData::Reader record)
    : _visible(record.getVisible()),
      _transparent(record.getTransparent()),
      _name(record.hasName() ? record.getName().cStr() : ""),
      _touchable(record.getTouchable()) {
    note_world_object_lifetime(this, WorldObjectKind::Entity, true);
    ComponentTraitsTable table = world_component_traits();
    // Elements the factory returns null for are skipped, so the list can be shorter than the
    // record's.
    for (auto element : record.getComponents()) {
        if (std::unique_ptr<BaseComponent> component = create_component_from_record(table, this, element)) {
            _components.push_back(component.release());
        }
    }
    // Steps are refreshed once, and on_attached runs only after every component is listed, so an
    // attach hook can already find its sibling components.
    _refresh_component_steps();
    for (BaseComponent* component : _components) cache_component(component);
}

void Entity::_refresh_component_steps() {
    _component_steps = 0;
    for (const BaseComponent* component : _components) _component_steps |= component->get_frame_steps();
    _refresh_walks();
}

Entity::~Entity() {
    note_world_object_lifetime(this, WorldObjectKind::Entity, false);
    // Releases the whole subtree's components first, while every component and child is still
    // alive; the binding component is needed here to reach the children.
    _release_components();
    // Each component leaves the caches before it goes, so the steps that follow (children being
    // deleted by the binding component, the rest of this list) never reach a freed one.
    for (BaseComponent* component : _components) {
        _forget_cache(component);
        delete component;
    }
    _components.clear();
    // Takes this entity out of every per-walk counter, so the process-wide counts never include a
    // destroyed entity.
    _set_walks(0);
}

void Entity::_release_components() {
    for (BaseComponent* component : _components) component->release();
    // Reaches the children through the binding component, which cannot have been deleted yet
    // because deletion starts only after this recursion.
    _for_each_child([](Entity* child) { child->_release_components(); });
}

std::vector<Entity*> Entity::get_children() const {
    return _binding ? _binding->get_children() : std::vector<Entity*>();
}

// Dereferences _binding unchecked; _for_each_child tests it for null before calling this.
std::shared_ptr<const std::vector<Entity*>> Entity::_binding_children() const { return _binding->children_snapshot(); }

BaseComponent* Entity::add_component(int type_id) {
    if (!is_component_type_id(type_id)) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "no component kind has the type id %d: nothing added to %s\n",
               type_id, _name.c_str());
        return nullptr;
    }
    // The cap message is logged once per entity: _component_cap_logged is set on every refusal but
    // only read here.
    if (_components.size() >= k_max_components) {
        if (!_component_cap_logged) {
            AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "%s holds %zu components already: no more are added\n",
                   _name.c_str(), k_max_components);
        }
        _component_cap_logged = true;
        return nullptr;
    }
    ComponentTraitsTable table = world_component_traits();
    if (!table) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "no running engine: component of type %d not added to %s\n",
               type_id, _name.c_str());
        return nullptr;
    }
    std::unique_ptr<BaseComponent> component = create_component(table, this, type_id);
    if (!component) return nullptr;
    _components.push_back(component.release());
    // Steps and walks are recounted before on_attached runs, so the new component's steps already
    // count during its attach hook.
    _refresh_component_steps();
    // A second component of a cached kind replaces the slot; the earlier one stays in _components.
    cache_component(_components.back());
    return _components.back();
}

void Entity::remove_component(BaseComponent* component) {
    if (!component) return;
    for (auto it = _components.begin(); it != _components.end(); ++it) {
        if (*it != component) continue;
        // Release, cache clearing and delete run in that order, so nothing reads the cache slot
        // once the component is freed; break stops after the first match.
        component->release();
        _forget_cache(component);
        delete component;
        _components.erase(it);
        _refresh_component_steps();
        break;
    }
    // The pointer may be another entity's: a slot that holds it must not outlive it either way.
    _forget_cache(component);
}

void Entity::cache_component(BaseComponent* component) {
    _enter_cache(component);
    component->on_attached();
}

void Entity::_enter_cache(BaseComponent* component) {
    // Only these four kinds have slots; any other kind is reached through find_component.
    switch (component->get_type_id()) {
        case COMPONENT_TRANSFORM: _transform = static_cast<TransformComponent*>(component); break;
        case COMPONENT_CAMERA: _camera = static_cast<CameraComponent*>(component); break;
        case COMPONENT_BINDING: _binding = static_cast<BindingComponent*>(component); break;
        case COMPONENT_HUD: _hud = component; break;
        default: break;
    }
}

void Entity::_forget_cache(BaseComponent* component) {
    // The upcasts let each typed slot be compared against the base pointer it was entered with.
    if (static_cast<BaseComponent*>(_transform) == component) _transform = nullptr;
    if (static_cast<BaseComponent*>(_camera) == component) _camera = nullptr;
    if (static_cast<BaseComponent*>(_binding) == component) _binding = nullptr;
    if (_hud == component) _hud = nullptr;
}

BaseComponent* Entity::find_component(int type_id) const {
    for (BaseComponent* component : _components) {
        if (component->get_type_id() == type_id) return component;
    }
    return nullptr;
}

BindingComponent* Entity::ensure_binding() {
    // add_component can fail (no running engine, unknown type or the cap), in which case the
    // result is still null.
    if (!_binding) add_component(COMPONENT_BINDING);
    return _binding;
}

void Entity::set_balance_out_imu(bool balance) {
    _balance_out_imu = balance;
    // Overwrites each descendant's own value, so the whole subtree ends up with the same flag.
    _for_each_child([balance](Entity* child) { child->set_balance_out_imu(balance); });
}

void Entity::set_color_factor(const glm::vec4& factor) {
    _color_factor = factor;
    _for_each_child([&factor](Entity* child) { child->set_color_factor(factor); });
}

void Entity::set_render_sort(bool sort) {
    _render_sort = sort;
    _for_each_child([sort](Entity* child) { child->set_render_sort(sort); });
}

std::weak_ptr<Entity> Entity::get_weak_ptr() {
    if (_removed) return {};
    // The no-op deleter means _self never deletes the entity; ownership stays with the binding
    // component or the scene. When the entity is destroyed, _self goes with it and every weak
    // reference expires.
    if (!_self) _self = std::shared_ptr<Entity>(this, [](Entity*) {});
    return _self;
}

void Entity::mark_removed() {
    _removed = true;
    // Dropping the only shared owner expires every weak reference already handed out; after this,
    // get_weak_ptr returns empty ones.
    _self.reset();
    _for_each_child([](Entity* child) { child->mark_removed(); });
    for (BaseComponent* component : _components) component->on_removed();
}

void Entity::pause() {
    _for_each_child([](Entity* child) { child->pause(); });
    for (BaseComponent* component : _components) component->pause();
    _executors.pause_all();
}

void Entity::resume() {
    _for_each_child([](Entity* child) { child->resume(); });
    for (BaseComponent* component : _components) component->resume();
    _executors.resume_all();
}

void Entity::reset() {
    _for_each_child([](Entity* child) { child->reset(); });
    reset_transform();
    // Runs after the transform reset and before the component resets.
    _executors.finish_all();
    for (BaseComponent* component : _components) component->reset();
}

void Entity::save(cproto::EntityData::Builder record) {
    record.setName(_name);
    record.setVisible(_visible);
    record.setTransparent(_transparent);
    record.setTouchable(_touchable);
    // An entity without components keeps the absent list its record was read with.
    if (_components.empty()) return;
    // The list is sized to the component count, and each component writes its own element in list
    // order.
    auto elements = record.initComponents(static_cast<unsigned>(_components.size()));
    for (size_t i = 0; i < _components.size(); ++i) save_component(*_components[i], elements[static_cast<unsigned>(i)]);
}

void Entity::update_executors(float rate) {
    // Removed entities skip their queue, but children are still visited; mark_removed has already
    // flagged the whole subtree, so they skip theirs too.
    if (!_removed && _executors.size() != 0) _executors.update(uint32_t(std::max(0, frame_milliseconds(rate))));
    _for_each_child([rate](Entity* child) { child->update_executors(rate); });
}

void Entity::update_script(float rate) {
    if (!_removed) {
        auto handler = _event_handlers.find(k_entity_event_update);
        WorldHost* host = get_world_host();
        // Without a world host the handler is skipped for this frame.
        if (handler != _event_handlers.end() && handler->second != -1 && host) {
            host->invoke_script_function(handler->second, frame_milliseconds(rate));
        }
    }
    _for_each_child([rate](Entity* child) { child->update_script(rate); });
}

void Entity::update_components(float rate) {
    if (!_removed) {
        if (_component_steps & COMPONENT_STEP_UPDATE) {
            // When any component has the update step, every component's update is called,
            // including those without that step.
            for (BaseComponent* component : _components) component->update(rate);
        }
        // The walk bit, on the entity's first cache line, is set whenever there is a callback.
        if ((_walks & ENTITY_WALK_UPDATE) && _update_callback) _update_callback(this, rate);
    }
    _for_each_child([rate](Entity* child) { child->update_components(rate); });
}

void Entity::render_components(float rate) {
    if (_component_steps & COMPONENT_STEP_RENDER) {
        for (BaseComponent* component : _components) component->render(rate);
    }
    _for_each_child([rate](Entity* child) { child->render_components(rate); });
}

void Entity::late_update(float rate) {
    if (_component_steps & COMPONENT_STEP_LATE_UPDATE) {
        for (BaseComponent* component : _components) component->late_update(rate);
    }
    // Both return at once without an anchor or a billboard kind; the checks spare the calls.
    if (_anchor) _follow_screen_anchor();
    if (_billboard_kind > 0) _apply_billboard();
    // The callback is called only while the walk bit is set and a callback is present.
    if ((_walks & ENTITY_WALK_LATE) && _late_update_callback) _late_update_callback(this, rate);
    _for_each_child([rate](Entity* child) { child->late_update(rate); });
}

}  // namespace ae

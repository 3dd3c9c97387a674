#include "engine/system/world/world_scene.h"

#include <algorithm>

#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/take_entity.h"

namespace ae {

// Delegating, so the scene counts as built before the first entity is: when reading a later one
// throws (a packed record's pointer of the wrong kind), the destructor frees those built before.
WorldScene::WorldScene(cproto::SceneData::Reader record) : WorldScene(std::string(record.getName().cStr())) {
    for (auto entity : record.getEntities()) _entities.push_back(new Entity(entity));
}

WorldScene::~WorldScene() {
    for (Entity* entity : _entities) delete entity;
}

Entity* WorldScene::create_entity(const std::string& name) {
    _entities.push_back(new Entity(name));
    return _entities.back();
}

void WorldScene::append_entity(Entity* entity) {
    if (entity && std::find(_entities.begin(), _entities.end(), entity) == _entities.end()) {
        _entities.push_back(entity);
    }
}

bool WorldScene::destroy_entity(Entity* entity) {
    return take_entity(
        _entities, [entity](Entity* e) { return e == entity; }, true,
        [entity](BindingComponent& binding) { return binding.destroy_child(entity); });
}

bool WorldScene::destroy_entity_by_name(const std::string& name) {
    return take_entity(
        _entities, [&name](Entity* e) { return e->get_name() == name; }, true,
        [&name](BindingComponent& binding) { return binding.destroy_child_by_name(name); });
}

bool WorldScene::detach_entity(Entity* entity) {
    return take_entity(
        _entities, [entity](Entity* e) { return e == entity; }, false,
        [entity](BindingComponent& binding) { return binding.remove_child(entity); });
}

Entity* WorldScene::find_entity_by_name(const std::string& name) const {
    for (Entity* entity : _entities) {
        if (Entity* found = entity->find_entity_by_name(name)) return found;
    }
    return nullptr;
}

void WorldScene::set_visible(bool visible) {
    for (Entity* entity : _entities) entity->set_visible(visible);
}

void WorldScene::save(cproto::SceneData::Builder record) const {
    record.setName(_name);
    auto entities = record.initEntities(static_cast<unsigned>(_entities.size()));
    for (size_t i = 0; i < _entities.size(); ++i) _entities[i]->save(entities[static_cast<unsigned>(i)]);
}

template <class Step>
void WorldScene::_walk(Step step) {
    // A copy: a step may create or destroy top-level entities.
    const std::vector<Entity*> entities = _entities;
    for (Entity* entity : entities) {
        if (!entity->is_removed()) step(*entity);
    }
}

// A walk that no entity takes part in is skipped: it would only touch every entity of the tree.
void WorldScene::pass_update(float rate) {
    _walk([rate](Entity& e) { e.update_transform(rate); });
    if (ExecutorQueue::queued_anywhere() > 0) _walk([rate](Entity& e) { e.update_executors(rate); });
    if (any_entity_takes_part(ENTITY_WALK_SCRIPT)) _walk([rate](Entity& e) { e.update_script(rate); });
    if (any_entity_takes_part(ENTITY_WALK_UPDATE)) _walk([rate](Entity& e) { e.update_components(rate); });
}

void WorldScene::pass_render(float rate) {
    _walk([rate](Entity& e) { e.update_transform(rate); });
    if (any_entity_takes_part(ENTITY_WALK_RENDER)) _walk([rate](Entity& e) { e.render_components(rate); });
}

void WorldScene::pass_late(float rate) {
    if (any_entity_takes_part(ENTITY_WALK_LATE)) _walk([rate](Entity& e) { e.late_update(rate); });
}

}  // namespace ae

// A named list of top-level entities, owned, and the three per-frame passes over them. Every walk
// of a pass covers all top-level entities before the next walk starts, so for instance every world
// matrix is current before any executor or script of the frame runs.
#pragma once

#include <string>
#include <vector>

#include "engine/system/world/schema/scene_data.cpb.h"

namespace ae {

class Entity;

class WorldScene {
public:
    explicit WorldScene(const std::string& name = std::string()) : _name(name) {}
    // The scene the record describes, each entity built with its components and subtree. A record
    // without a name reads the schema's "unnamed_scene".
    explicit WorldScene(cproto::SceneData::Reader record);
    // Deletes every top-level entity, in list order.
    ~WorldScene();
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    const std::vector<Entity*>& get_entities() const { return _entities; }

    // A new top-level entity.
    Entity* create_entity(const std::string& name);
    // Takes ownership of an entity as a new top-level one.
    void append_entity(Entity* entity);
    // The walk stops at the first match: a top-level entity, or one found through a binding.
    bool destroy_entity(Entity* entity);
    bool destroy_entity_by_name(const std::string& name);
    // Like destroy_entity, but the entity is only taken out of the tree; the caller owns it then.
    bool detach_entity(Entity* entity);
    Entity* find_entity_by_name(const std::string& name) const;
    // Top-level entities only.
    void set_visible(bool visible);
    // The name and every top-level entity with its subtree.
    void save(cproto::SceneData::Builder record) const;

    // Update: transforms, executors, script handlers, components. Render: transforms, then the
    // components' render step. Late: the components' late step, anchors and billboards. Removed
    // top-level entities are skipped by every walk.
    void pass_update(float rate);
    void pass_render(float rate);
    void pass_late(float rate);

private:
    template <class Step>
    void _walk(Step step);

    std::string _name;
    std::vector<Entity*> _entities;
};

}  // namespace ae

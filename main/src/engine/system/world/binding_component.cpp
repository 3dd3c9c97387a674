/*
 * Keeps an entity's children in a shared vector that is copied before a change only while a
 * snapshot holder still shares it, so a walk over a snapshot sees a fixed list. Loading makes an
 * Entity for each child record. Saving rewrites the record's list from the current vector. Removal
 * and destruction go through take_entity, with a callback that repeats the same search inside a
 * child's own binding.
 */
#include "engine/system/world/binding_component.h"

#include <algorithm>

#include "engine/system/world/entity.h"
#include "engine/system/world/take_entity.h"

namespace ae {

// Each listed pointer is deleted here, so an entity may sit in at most one binding's list.
BindingComponent::~BindingComponent() {
    for (Entity* child : *_children) delete child;
}

std::vector<Entity*>& BindingComponent::_writable_children() {
    // A use count above 1 means a children_snapshot holder still shares the vector: this component
    // takes a copy and the holder keeps the old list. With a count of 1 the vector is changed in
    // place.
    if (_children.use_count() > 1) _children = std::make_shared<std::vector<Entity*>>(*_children);
    return *_children;
}

void BindingComponent::apply_data() {
    // Each child record becomes a new Entity, which add_child parents to this entity.
    for (auto record : get_data().asReader().getChildren()) add_child(new Entity(record));
}

void BindingComponent::write_back() {
    // Starts a fresh record, so initChildren writes into an empty message rather than over the
    // list loaded with the world.
    create_message_builder();
    const std::vector<Entity*>& list = *_children;
    auto children = get_data().initChildren(static_cast<unsigned>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) list[i]->save(children[static_cast<unsigned>(i)]);
}

void BindingComponent::add_child(Entity* entity) {
    // The duplicate check reads the shared list directly; only an actual append pays for
    // _writable_children.
    if (!entity || std::find(_children->begin(), _children->end(), entity) != _children->end()) return;
    entity->set_parent(get_entity());
    _writable_children().push_back(entity);
}

template <class Match>
bool BindingComponent::_take_child(const Match& match, bool destroy) {
    // The writable list is taken before the search, so a removal never disturbs a snapshot holder.
    return take_entity(_writable_children(), match, destroy,
                       [&match, destroy](BindingComponent& binding) { return binding._take_child(match, destroy); });
}

bool BindingComponent::remove_child(Entity* entity) {
    return _take_child([entity](Entity* child) { return child == entity; }, false);
}

bool BindingComponent::destroy_child(Entity* entity) {
    return _take_child([entity](Entity* child) { return child == entity; }, true);
}

bool BindingComponent::destroy_child_by_name(const std::string& name) {
    return _take_child([&name](Entity* child) { return child->get_name() == name; }, true);
}

}  // namespace ae

// Gives an entity children: owns them, sets their parent link, and is the one way the entity tree
// branches. Its record lists the children's records, so a saved entity carries its subtree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class BindingComponent : public Component<cproto::BindingComponentData> {
public:
    using Component::Component;
    // Deletes every child, in list order.
    ~BindingComponent() override;

    void apply_data() override;
    // Rewrites the children list from the current children, an empty list when there are none, so
    // that a saved world never brings back children removed since it was loaded.
    void write_back() override;

    // Appends the entity unless it is already a child, and makes this component's entity its parent.
    void add_child(Entity* entity);
    // Detaches the entity found anywhere in the subtree (not deleted, parent link left as it was).
    bool remove_child(Entity* entity);
    // Deletes the entity found anywhere in the subtree, with its own subtree.
    bool destroy_child(Entity* entity);
    // Deletes the first entity of that name in walk order (a child before its descendants).
    bool destroy_child_by_name(const std::string& name);

    const std::vector<Entity*>& get_children() const { return *_children; }
    // The list as it is now, kept as it is for the holder: a walk over it goes on over the
    // children it started with while its steps add or remove children.
    std::shared_ptr<const std::vector<Entity*>> children_snapshot() const { return _children; }

private:
    template <class Match>
    bool _take_child(const Match& match, bool destroy);
    // The list to change, made a list of its own first while a walk holds the current one.
    std::vector<Entity*>& _writable_children();

    // Copied on write rather than on every walk: the passes walk the tree several times a frame,
    // while children are added or removed seldom.
    std::shared_ptr<std::vector<Entity*>> _children = std::make_shared<std::vector<Entity*>>();
};

}  // namespace ae

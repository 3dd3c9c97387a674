// The walk that removal by entity or by name shares, over a scene's top-level list or a binding's
// children: the first entity that `match` accepts is taken out of `entities` (and deleted when
// `destroy`); otherwise each entity's own binding is asked through `descend`, and the walk stops
// at the first success.
#pragma once

#include <vector>

#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"

namespace ae {

template <class Match, class Descend>
bool take_entity(std::vector<Entity*>& entities, const Match& match, bool destroy, const Descend& descend) {
    for (auto it = entities.begin(); it != entities.end(); ++it) {
        Entity* entity = *it;
        if (match(entity)) {
            entities.erase(it);
            if (destroy) delete entity;
            return true;
        }
        BindingComponent* binding = entity->get_binding();
        if (binding && descend(*binding)) return true;
    }
    return false;
}

}  // namespace ae

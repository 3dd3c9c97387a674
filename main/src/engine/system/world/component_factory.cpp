#include "engine/system/world/component_factory.h"

#include <exception>

#include "engine/log/log.h"
#include "engine/system/world/component_traits.h"

namespace ae {

ComponentTraitsBase* find_component_traits(ComponentTraitsTable table, int type_id) {
    if (!table) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "no component traits table for type id %d\n", type_id);
        return nullptr;
    }
    if (type_id < 0 || type_id >= k_component_kind_count || !table[type_id]) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "no component kind for type id %d\n", type_id);
        return nullptr;
    }
    return table[type_id];
}

std::unique_ptr<BaseComponent> create_component(ComponentTraitsTable table, Entity* owner, int type_id) {
    ComponentTraitsBase* traits = find_component_traits(table, type_id);
    if (!traits) return nullptr;
    std::unique_ptr<BaseComponent> component(traits->create_component(owner));
    component->on_create();
    if (traits->has_data()) component->create_message_builder();
    component->apply_data();
    return component;
}

std::unique_ptr<BaseComponent> create_component_from_record(ComponentTraitsTable table, Entity* owner,
                                                            cproto::ComponentDataUnion::Reader element) {
    const int type_id = static_cast<int>(element.which());
    ComponentTraitsBase* traits = find_component_traits(table, type_id);
    if (!traits) {
        AE_LOG(LEVEL_WARN, MODULE_THREE_D_ENGINE, "component record of type %d skipped\n", type_id);
        return nullptr;
    }
    std::unique_ptr<BaseComponent> component(traits->create_component(owner));
    component->on_create();
    try {
        // The copy is the member's struct under a root pointer.
        const uint64_t words = element.totalSize().wordCount + 1;
        traits->copy_data_in(component->create_message_builder(static_cast<unsigned>(words)), element);
        component->apply_data();
    } catch (const std::exception& e) {
        // A record that was not read through the codec may point outside its message, and one read
        // from a packed stream may hold a pointer of another kind than its field (a binding whose
        // children are a struct), which fails only when applied. What apply_data built so far (the
        // binding's children) goes with the component.
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "component record of type %d skipped: %s\n", type_id, e.what());
        return nullptr;
    }
    return component;
}

void save_component(BaseComponent& component, cproto::ComponentDataUnion::Builder element) {
    ComponentTraitsBase* traits = component.get_traits();
    if (!traits) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "component without a kind not saved\n");
        return;
    }
    component.write_back();
    traits->copy_data_out(element, component.get_message_builder());
}

}  // namespace ae

// What one scene does with its gestures. Discrete gestures (click, double click, long press,
// swipe) are hit-tested and fire the script handlers of the entity under the finger, each with a
// bridge event to the platform; a double click also places the scene again. Continuous gestures
// (scrolls, pinches and the clear that ends them) are routed through a configurable table, gesture
// kind to interaction, to one of five models that move, turn or scale the gesture's target.
//
// The target and the responder are held as weak references: an entity removed while a gesture
// runs is never moved or asked for handlers again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/utils/kvc.h"
#include "engine/input/input_lifetime.h"
#include "engine/input/interaction_model.h"

namespace ae {

class ARNode;
class Entity;
class GestureEvent;
class HitResult;
class MapData;
class RayCaster;
class Scene;

class GestureController : public KVC {
public:
    // Neither is owned. Without a scene the controller has no models and no properties and
    // ignores every gesture.
    GestureController(Scene* scene, RayCaster* ray_caster);

    void on_gesture(const GestureEvent* event);
    // Reads the platform's "interactioninfo" tree of the environment map: the continuous mapping
    // and the settings of the plane move, space move and scale models.
    void load_interaction_config(const MapData* environment);
    // Continuous gestures then act on the node's entity while the default responder is off; a node
    // whose entity is gone changes nothing.
    void set_responser(ARNode* node);
    void set_responser_entity(Entity* entity);
    // The model of that interaction type; null outside 0 to 4.
    BaseInteractionModel* get_interaction_model(int index) const;
    // The type (1 or 2) of the first moving model in kind order, 0 when none is mapped.
    int get_move_interaction_type() const;
    // Drops the entity as responder or target (the first that holds it).
    void forget_entity(Entity* entity);
    Entity* get_target() const { return _target.lock().get(); }

    // The script function offered every gesture the controller dispatched: a discrete one after
    // its click handling, a continuous one after its target's model; -1 (or any id below 0) none.
    void set_update_handler(int function_id) { _handler_id = function_id < 0 ? -1 : function_id; }
    int get_update_handler() const { return _handler_id; }

    // Names outside the tables change nothing.
    void map_gesture(const std::string& gesture, const std::string& interaction);
    // Only the continuous kinds 4 to 7; scrolls do not scale, pinches only scale or do nothing.
    void bind_gesture(int kind, int type, int direction);

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

private:
    void _on_discrete(const GestureEvent& event);
    void _on_continuous(const GestureEvent& event);
    // The entity a continuous gesture begins on; false when the hit test finds nothing.
    bool _pick_target(const GestureEvent& event);
    void _click_dispatch(int kind, const HitResult& hud_hits, const HitResult& scene_hits);
    bool _fire_hit_handlers(int kind, const HitResult& hits);
    bool _legacy_click(Entity* entity);
    std::string _mapping_name(int kind) const;
    void _notify_update_handler(const GestureEvent& event) const;

    LifetimeNote<InputObjectKind> _lifetime{this, InputObjectKind::GestureController};
    Scene* _scene;
    std::weak_ptr<Entity> _responder;
    std::weak_ptr<Entity> _target;
    RayCaster* _ray_caster;
    std::map<int, std::shared_ptr<BaseInteractionModel>> _gesture_map;
    std::vector<std::shared_ptr<BaseInteractionModel>> _models;
    bool _responder_disabled = false;
    bool _continuous_disabled = false;
    int _last_kind = -1;
    int _handler_id = -1;
    bool _compat = false;
};

}  // namespace ae

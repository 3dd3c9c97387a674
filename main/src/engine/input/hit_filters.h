// Which entities a hit test considers. The ray caster owns one of each kind and hands the right
// one to its walk; a rejected entity's children are still visited.
#pragma once

namespace ae {

class Entity;

class HitFliterBase {
public:
    virtual ~HitFliterBase() = default;
    // A non-null, touchable entity whose own visible flag is set.
    virtual bool check(Entity* entity);
    bool filter(Entity* entity) { return check(entity); }
};

// The scene's own entities: no HUD, camera or light component, touchable, visible in hierarchy.
class HitFliter final : public HitFliterBase {
public:
    bool check(Entity* entity) override;
};

// What older cases could click: drawn by a mesh, POD or glTF component, no HUD component,
// touchable, visible in hierarchy.
class HitOldClickFliter final : public HitFliterBase {
public:
    bool check(Entity* entity) override;
};

// Screen-space elements: it or an ancestor has a HUD component, touchable, visible in hierarchy.
class HitHudFliter final : public HitFliterBase {
public:
    bool check(Entity* entity) override;
};

}  // namespace ae

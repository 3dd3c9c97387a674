// Layouts place and size a screen element (an entity with a HUD component) from ratios of the
// screen: the HUD component hands them its settings every frame and they write the entity's
// position and scale. A size that would divide by a zero object or reference size is 0.
#pragma once

#include <cstdint>

namespace ae {

class Entity;

class Layout {
public:
    virtual ~Layout() = default;
    // Sizes the element from the width ratio `wr` and height ratio `hr` of its reference, or of
    // its texture's aspect when `keep_aspect` is set and a texture is shown.
    virtual void resize(Entity& entity, bool keep_aspect, float wr, float hr);
    // Puts the element at (x, y), ratios of the reference from the left and from the top.
    virtual void place(Entity& entity, float x, float y);
    // The pixel size from the reference and object sizes; also stored as the HUD's pixel size.
    void compute_size(Entity& entity, bool keep_aspect, float wr, float hr);

    float depth = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    int32_t reference_width = 0;
    int32_t reference_height = 0;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    float object_width = 1.0f;
    float object_height = 1.0f;

protected:
    // A screen-space parent (one that ignores its own parent) is the reference; else the screen.
    // True for the parent.
    bool take_reference(const Entity& entity);
};

// The base behaviour as it is.
class CenterLayout : public Layout {};

// The element's centre at the point, sized and placed against the whole screen always.
class SceenCenterLayout : public Layout {
public:
    void resize(Entity& entity, bool keep_aspect, float wr, float hr) override;
    void place(Entity& entity, float x, float y) override;
};

// The element's top-left corner at the point.
class LeftTopLayout : public Layout {
public:
    void place(Entity& entity, float x, float y) override;
};

// a / b, or 0 when b counts as zero.
double hud_ratio(double a, double b);

}  // namespace ae

/*
 * Checks RayCaster against the picking fixture's scene: screen and HUD rays, the default ray when
 * the scene, screen or camera is missing, hit distances under each case version, query names,
 * which entities take part, and touch zones. hits_of and expect_hits compare entries by name and
 * distance in result order. set_compat writes the global Constants::compatible_version, so each
 * case sets it before building its caster.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/ray_caster.h"
#include "engine/log/constants.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "picking_fixture.h"

namespace ae::test {
namespace {

using glm::vec2;
using glm::vec3;

void expect_near(const vec3& actual, const vec3& expected, float tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

struct Hit {
    std::string name;
    float distance;
};

// The hits of a result in its order.
std::vector<Hit> hits_of(const HitResult& result) {
    std::vector<Hit> hits;
    for (const HitEntry& entry : result.entries) hits.push_back({entry.entity->get_name(), entry.distance});
    return hits;
}

// The sizes are asserted first so that the indexed comparisons below never read past either
// vector.
void expect_hits(const HitResult& result, const std::vector<Hit>& expected, float tolerance = 1e-2f) {
    const std::vector<Hit> actual = hits_of(result);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << "entry " << i;
        EXPECT_NEAR(actual[i].distance, expected[i].distance, tolerance) << "entry " << i;
    }
}

// The cases below show "2.0.0" measuring to the point where the ray enters a box and "1.9.9"
// measuring to its centre.
void set_compat(bool compat) { Constants::compatible_version = compat ? "2.0.0" : "1.9.9"; }

class RayCasterTest : public PickingTest {};

TEST_F(RayCasterTest, ScreenRaysThroughTheDefaultCamera) {
    RayCaster caster(scene.get());
    const Ray centre = caster.ray_from_screen(vec2(360, 640));
    expect_near(centre.get_origin(), vec3(0, 0, 1536), 1e-3f);
    expect_near(centre.get_direction(), vec3(0, 0, -1), 1e-5f);
    const Ray corner = caster.ray_from_screen(ARVec2(0, 0));
    expect_near(corner.get_origin(), vec3(0, 0, 1536), 1e-3f);
    // Screen point (0, 0) is the top-left corner, so the ray leans toward -x and +y.
    expect_near(corner.get_direction(), vec3(-0.25589f, 0.45492f, -0.85298f), 1e-5f);
}

TEST_F(RayCasterTest, HudRaysStartOnTheScreenCameraNearPlane) {
    RayCaster caster(scene.get());
    struct Case {
        vec2 point;
        vec3 origin;
    };
    // The origin lies twice the pixel offset from the screen centre, with y flipped: (0 - 360) * 2
    // = -720 and (640 - 0) * 2 = 1280, at z 20000.
    const Case cases[] = {{{360, 640}, {0, 0, 20000}}, {{0, 0}, {-720, 1280, 20000}}, {{720, 1280}, {720, -1280, 20000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        const Ray ray = caster.hud_ray_from_screen(c.point);
        expect_near(ray.get_origin(), c.origin, 1e-2f);
        EXPECT_EQ(ray.get_direction(), vec3(0, 0, -1));
    }
}

TEST_F(RayCasterTest, WithoutSceneCameraOrScreenTheRaysAreTheDefaultRay) {
    const auto expect_default = [](const Ray& ray) {
        EXPECT_EQ(ray.get_origin(), vec3(0));
        EXPECT_EQ(ray.get_direction(), vec3(0, 0, 1));
    };
    RayCaster no_scene(nullptr);
    expect_default(no_scene.ray_from_screen(vec2(10, 10)));
    expect_default(no_scene.hud_ray_from_screen(vec2(10, 10)));
    HitResult result;
    EXPECT_FALSE(no_scene.hit_test(Ray(), &result));
    EXPECT_TRUE(no_scene.get_hit_result(Ray(), "all_hit")->entries.empty());

    RayCaster caster(scene.get());
    // A zero width yields the default ray; 720 is put back so that the cameras are the only thing
    // missing below.
    host.width = 0;
    expect_default(caster.ray_from_screen(vec2(10, 10)));
    host.width = 720;
    // Both active cameras are disabled, which leaves the screen ray and the HUD ray without a
    // camera.
    for (int type : {PROJECTION_PERSPECTIVE, PROJECTION_ORTHOGRAPHIC}) scene->find_active_camera(type)->enabled = false;
    expect_default(caster.ray_from_screen(vec2(10, 10)));
    expect_default(caster.hud_ray_from_screen(vec2(10, 10)));
}

TEST_F(RayCasterTest, HitsAreMeasuredByTheCaseVersion) {
    add_box("A", {0, 0, 0}, vec3(50));
    add_box("B", {0, 0, -500}, vec3(50));
    add_box("C", {409.6f, 0, 0}, vec3(50));
    struct Case {
        bool compat;
        vec2 tap;
        std::vector<Hit> hits;
    };
    // For box A, centred at the origin with half extent 50, compat measures to its front face at z
    // 50: 1536 - 50 = 1486, while the older version measures to the centre, 1536. A tap at (0, 0)
    // misses every box.
    const Case cases[] = {
        {true, {360, 640}, {{"A", 1486}, {"B", 1986}}},
        {false, {360, 640}, {{"A", 1536}, {"B", 2036}}},
        {true, {680, 640}, {{"C", 1537.93f}}},
        {true, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "compat " << c.compat << " at " << c.tap.x << "," << c.tap.y);
        set_compat(c.compat);
        RayCaster caster(scene.get());
        const auto result = caster.get_hit_result(caster.ray_from_screen(c.tap), "all_hit");
        expect_hits(*result, c.hits, 0.05f);
    }
}

TEST_F(RayCasterTest, CompatOrdersByEntryOlderCasesByCentre) {
    add_box("first", {0, 0, 0}, vec3(10));
    // This box spans z from -1000 to 400, so its front face is nearer the camera than first's face
    // at z 10.
    add_box("second", {0, 0, -300}, vec3(10, 10, 700));
    set_compat(true);
    RayCaster compat(scene.get());
    // Compat: 1536 - 400 = 1136 for second, ahead of 1536 - 10 = 1526 for first.
    expect_hits(*compat.get_hit_result(compat.ray_from_screen(vec2(360, 640)), "all_hit"), {{"second", 1136}, {"first", 1526}});
    set_compat(false);
    RayCaster older(scene.get());
    // Older: to the centres, 1536 for first and 1536 + 300 = 1836 for second, so the order flips.
    expect_hits(*older.get_hit_result(older.ray_from_screen(vec2(360, 640)), "all_hit"), {{"first", 1536}, {"second", 1836}});
}

TEST_F(RayCasterTest, QueryNamesSetHowManyEntriesCount) {
    add_box("A", {0, 0, 0}, vec3(50));
    add_box("B", {0, 0, -500}, vec3(50));
    RayCaster caster(scene.get());
    const Ray ray = caster.ray_from_screen(vec2(360, 640));
    struct Case {
        const char* query;
        int count;
        int all;
    };
    // "all_hit" counts both entries and sets all; "first_hit" counts one; the names are matched
    // exactly, so "First_hit", "first" and "" count nothing.
    const Case cases[] = {{"all_hit", 2, 1}, {"first_hit", 1, 0}, {"First_hit", 0, 0}, {"first", 0, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto result = caster.get_hit_result(ray, c.query);
        EXPECT_EQ(result->type, c.query);
        EXPECT_EQ(result->count, c.count);
        EXPECT_EQ(result->all, c.all);
        EXPECT_EQ(result->entries.size(), 2u) << "the entries are there whatever the query counts";
    }
    const auto miss = caster.get_hit_result(caster.ray_from_screen(vec2(0, 0)), "first_hit");
    EXPECT_EQ(miss->count, 0) << "nothing to count on a miss";
}

TEST_F(RayCasterTest, FiltersDecideWhichEntitiesTakePart) {
    const vec3 half(50);
    Entity* hud = add_box("hud", {0, 0, 0}, half);
    hud->add_component(COMPONENT_HUD);
    add_box("hud_child", {0, 0, -200}, half, hud);
    Entity* hidden = add_box("hidden", {0, 0, -400}, half);
    hidden->set_visible(false);
    add_box("under_hidden", {0, 0, -600}, half, hidden);
    Entity* untouchable = add_box("untouchable", {0, 0, -800}, half);
    untouchable->set_touchable(false);
    add_box("under_untouchable", {0, 0, -1000}, half, untouchable);
    Entity* light = add_empty("light", {0, 0, -1200});
    light->add_component(COMPONENT_LIGHT);
    add_box("under_light", {0, 0, -1400}, half, light);
    Entity* undrawn = add_empty("undrawn", {0, 0, -1600});
    add_box("under_undrawn", {0, 0, -1800}, half, undrawn);

    RayCaster caster(scene.get());
    const Ray ray = caster.ray_from_screen(vec2(360, 640));
    const auto names = [](const HitResult& result) {
        std::string joined;
        for (const HitEntry& entry : result.entries) joined += entry.entity->get_name() + " ";
        return joined;
    };
    // The hidden entity takes its subtree with it, the untouchable entity and the light drop out
    // while their children stay, and the mesh-less undrawn entity is still listed, whereas hud
    // itself is absent and its child is not.
    EXPECT_EQ(names(*caster.get_hit_result(ray, "all_hit")),
              "hud_child under_untouchable under_light undrawn under_undrawn ");
    EXPECT_EQ(names(*caster.get_hud_hit_result(ray, "all_hit")), "hud hud_child ");
    HitResult old_click;
    EXPECT_TRUE(caster.old_click_hit_test(ray, &old_click));
    // The expectation is in distance order, so the raw result is sorted before it is compared.
    old_click.sort_by_distance();
    // Unlike get_hit_result, this old click test leaves out the mesh-less undrawn entity.
    EXPECT_EQ(names(old_click), "hud_child under_untouchable under_light under_undrawn ");
    HitResult hud_only;
    EXPECT_TRUE(caster.hud_hit_test(ray, &hud_only));
    EXPECT_EQ(hud_only.entries.size(), 2u);

    HitResult touch;
    EXPECT_FALSE(caster.collect_touch_zone_hits(light, &touch, vec2(360, 640), true))
        << "a light hides its subtree from the touch-zone walk";
    EXPECT_TRUE(touch.entries.empty());
}

TEST_F(RayCasterTest, ARayStartingInsideABoxDoesNotHitIt) {
    // The box encloses the camera at (0, 0, 1536), so the ray starts inside it.
    add_box("around", {0, 0, 1536}, vec3(10));
    RayCaster caster(scene.get());
    HitResult result;
    EXPECT_FALSE(caster.hit_test(caster.ray_from_screen(vec2(360, 640)), &result));
}

TEST_F(RayCasterTest, TouchZones) {
    RayCaster caster(scene.get());
    struct Case {
        const char* name;
        vec3 center;
        float radius;
        vec2 touch;
        bool hit;
    };
    const Case cases[] = {
        {"on the projected centre", {0, 0, 0}, 120, {360, 640}, true},
        {"on the radius", {0, 0, 0}, 120, {480, 640}, false},
        {"just within", {0, 0, 0}, 120, {479.9f, 640}, true},
        {"radius 0 on the centre", {0, 0, 0}, 0, {360, 640}, false},
        {"negative radius", {0, 0, 0}, -5, {360, 640}, false},
        {"behind the camera, where it would project mirrored", {0, 0, 2000}, 120, {360, 640}, false},
        {"behind the camera, off axis", {100, 0, 2000}, 400, {240, 640}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Primed with -7 to show that a miss leaves the output untouched.
        float distance = -7;
        EXPECT_EQ(caster.touch_zone_test(c.touch, c.center, false, distance, c.radius), c.hit);
        // On a hit, the distance is from the camera at (0, 0, 1536) to the zone's centre, for
        // example 1536 for the origin.
        const float expected = c.hit ? glm::distance(c.center, vec3(0, 0, 1536)) : -7.0f;
        EXPECT_NEAR(distance, expected, 1e-3f) << "a miss writes no distance";
    }
}

TEST_F(RayCasterTest, TouchZoneWalk) {
    Entity* near = add_box("near", {0, 0, 0}, vec3(10));
    near->set_touch_zone_radius(120);
    Entity* far = add_box("far", {0, 0, -500}, vec3(10));
    far->set_touch_zone_radius(120);
    Entity* bare = add_box("no_radius", {0, 0, -100}, vec3(10));
    (void)bare;
    Entity* hud = add_box("hud", {0, 0, 0}, vec3(10));
    hud->add_component(COMPONENT_HUD);
    hud->set_touch_zone_radius(50);
    Entity* hud_child = add_box("hud_child", {0, 0, 0}, vec3(10), hud);
    hud_child->set_touch_zone_radius(50);

    RayCaster caster(scene.get());
    HitResult refused;
    // With HUD refused, only the two entities with a radius count; no_radius is skipped although
    // it lies on the ray.
    EXPECT_TRUE(caster.collect_touch_zone_hits(scene->get_root_entity(), &refused, vec2(360, 640), false));
    refused.sort_by_distance();
    expect_hits(refused, {{"near", 1536}, {"far", 2036}});

    HitResult allowed;
    EXPECT_TRUE(caster.collect_touch_zone_hits(scene->get_root_entity(), &allowed, vec2(360, 640), true));
    allowed.sort_by_distance();
    // HUD entities measure from the screen camera at (0, 0, 1).
    expect_hits(allowed, {{"hud", 1}, {"hud_child", 1}, {"near", 1536}, {"far", 2036}});

    HitResult none;
    // A null root or a null result both return false.
    EXPECT_FALSE(caster.collect_touch_zone_hits(nullptr, &none, vec2(360, 640), true));
    EXPECT_FALSE(caster.collect_touch_zone_hits(scene->get_root_entity(), nullptr, vec2(360, 640), true));
}

}  // namespace
}  // namespace ae::test

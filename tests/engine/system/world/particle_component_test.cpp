// The particle component: it drives its system only while the entity and its ancestors are visible,
// by the frame's own milliseconds, and a new system takes the place of the old one.
#include <gtest/gtest.h>

#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/particle_component.h"
#include "support/test_support.h"
#include "world_test_host.h"

namespace ae::test {
namespace {

// Settings the component's system loads, written to a file in the case's temporary folder. An
// emission rate of 200 a second fits the three live particles the visibility case expects after
// one 16 millisecond frame.
constexpr const char* k_settings = R"({"material": {"textureName": "atlas.png", "frameCount": 1,
    "frameColums": 1, "frameRows": 1}, "emission": {"emissionRate": 200}})";

class ParticleComponentTest : public WorldTest {
protected:
    // Creates the component through the entity by its kind. The cast assumes that kind always
    // yields a ParticleComponent or null, which the first case checks.
    ParticleComponent* add(Entity& entity) {
        return static_cast<ParticleComponent*>(entity.add_component(COMPONENT_PARTICLE));
    }
    // A fresh folder for each case, so settings files never leak between cases.
    TempDir dir;
};

TEST_F(ParticleComponentTest, TheKindMakesAParticleComponentThatRendersNothingWithoutASystem) {
    Entity entity("particles");
    ParticleComponent* component = add(entity);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->get_particle_system(), nullptr);
    // Without a system, a render call must queue no mesh draw at all.
    component->render(1.0f / 16);
    EXPECT_TRUE(host.queue.get_mesh_draws().empty());
}

TEST_F(ParticleComponentTest, AnInvisibleAncestorStopsTheSystemAndTheNextVisibleFramePassesOnlyItsOwnTime) {
    Entity parent("parent");
    Entity entity("particles");
    entity.set_parent(&parent);
    ParticleComponent* component = add(entity);
    component->create_particle_system(dir.write_file("p.json", k_settings));
    ParticleSystem* system = component->get_particle_system();
    ASSERT_TRUE(system->is_loaded());

    // A frame argument of 1/16 advances the system's elapsed count by exactly 16, so the count is
    // in milliseconds.
    component->render(1.0f / 16);
    EXPECT_EQ(system->get_elapsed(), 16u);
    EXPECT_EQ(system->get_live_count(), 3u);
    // Hiding only the parent is enough to stop the child's system. Five hidden frames change
    // neither the elapsed count nor the live count, so hidden time is not stored up.
    parent.set_visible(false);
    for (int i = 0; i < 5; ++i) component->render(1.0f / 16);
    EXPECT_EQ(system->get_elapsed(), 16u);
    EXPECT_EQ(system->get_live_count(), 3u);
    parent.set_visible(true);
    // The first frame after the parent is visible again adds only its own 33, not the 5 × 16 that
    // went by while it was hidden.
    component->render(1.0f / 33);
    EXPECT_EQ(system->get_elapsed(), 16u + 33u);
}

TEST_F(ParticleComponentTest, ANewSystemReplacesTheOld) {
    Entity entity("particles");
    ParticleComponent* component = add(entity);
    const std::string path = dir.write_file("p.json", k_settings);
    component->create_particle_system(path);
    component->get_particle_system()->emit_particles(4);
    // Loading a second time from the same path replaces the system. The four particles emitted
    // into the old one are gone and the new one starts loaded with none live.
    component->create_particle_system(path);
    ASSERT_NE(component->get_particle_system(), nullptr);
    EXPECT_EQ(component->get_particle_system()->get_live_count(), 0u);
    EXPECT_TRUE(component->get_particle_system()->is_loaded());
}

}  // namespace
}  // namespace ae::test

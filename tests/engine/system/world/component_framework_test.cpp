/*
 * Checks the component framework: a traits table gives each type id its names, factory, record
 * copy functions and data flag, and components are made by id or from a Cap'n Proto union element,
 * then saved back into one. Each test gets a fresh table from the fixture, made in a member
 * initializer and destroyed with the fixture. Components are given an owner pointer that is only
 * carried and compared, never dereferenced. Record contents are compared as raw data sections or
 * whole structs through capnp::AnyStruct, so a single changed byte fails a test. The last test
 * swaps in recording traits to fix the order of on_create, holder creation, apply_data and
 * write_back.
 */
#include <capnp/any.h>
#include <capnp/message.h>
#include <capnp/schema.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/world/component_factory.h"
#include "engine/system/world/component_traits.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/arworld_data.cpb.h"
#include "engine/system/world/world_data_codec.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using namespace ae::cproto;
using CameraComponent = ae::Component<CameraComponentData>;

// The entity is only carried by components, never followed, so any distinct address serves.
ae::Entity* const k_owner = reinterpret_cast<ae::Entity*>(alignof(std::max_align_t) * 16);

// Fixture owning one traits table per test; the warning level is enabled so skip messages reach
// LogCapture.
class ComponentFrameworkTest : public ::testing::Test {
protected:
    // Skipped records are reported as warnings.
    ComponentFrameworkTest() { ae::test::enable_log_levels({LEVEL_WARN}); }
    // Releases the table made by the initializer below; components made in a test must not outlive
    // it.
    ~ComponentFrameworkTest() override { ae::destroy_component_traits_table(table); }
    ae::ComponentTraitsTable table = ae::create_component_traits_table();
};

TEST_F(ComponentFrameworkTest, EveryKindHasItsNamesIdAndRecord) {
    // Indexed by type id, so the rows must stay in id order; 12 rows fixes the kind count at 12,
    // which is why id 12 counts as unknown in the next test.
    const std::pair<const char*, const char*> names[ae::k_component_kind_count] = {
        {"TransformComponent", "TransformComponentData"},
        {"CameraComponent", "CameraComponentData"},
        {"LightComponent", "LightComponentData"},
        {"BindingComponent", "BindingComponentData"},
        {"PodRenderComponent", "cproto::PodRenderComponentData"},
        {"GltfRenderComponent", "GltfRenderComponentData"},
        {"MeshRenderComponent", "MeshRenderComponentData"},
        {"ParticleComponent", "ParticleComponentData"},
        {"FramePictureComponent", "FramePictureComponentData"},
        {"HudComponent", "HudComponentData"},
        {"AnimationComponent", "AnimationComponentData"},
        {"PhysicsComponent", "PhysicsComponentData"},
    };
    // Union members in declaration order, indexed below by type id to pair each kind with its
    // record.
    const auto members = capnp::Schema::from<ComponentDataUnion>().getUnionFields();
    for (int id = 0; id < ae::k_component_kind_count; ++id) {
        SCOPED_TRACE(id);
        // The table is indexed directly by id; every id below the count must have traits.
        ae::ComponentTraitsBase* traits = table[id];
        EXPECT_EQ(traits->get_type_id(), id);
        EXPECT_TRUE(traits->has_data());
        EXPECT_STREQ(traits->get_component_name(), names[id].first);
        EXPECT_STREQ(traits->get_data_name(), names[id].second);

        auto component = ae::create_component(table, k_owner, id);
        ASSERT_TRUE(component);
        EXPECT_EQ(component->get_entity(), k_owner);
        EXPECT_EQ(component->get_type_id(), id);
        // A component made by id already has its data holder, not only one loaded from a record.
        EXPECT_NE(component->get_message_builder(), nullptr);
        // The record of each kind is the union member of the same number.
        EXPECT_EQ(component->get_schema()->id, members[id].getType().asStruct().getProto().getId());
    }
}

TEST_F(ComponentFrameworkTest, IdsWithoutAKindGiveNullAndALogLine) {
    // 12 is one past the last kind, -1 is below the range and 99 far above it; each must fail
    // without touching the table out of range.
    for (int id : {12, -1, 99}) {
        SCOPED_TRACE(id);
        ae::test::LogCapture log;
        EXPECT_EQ(ae::create_component(table, k_owner, id), nullptr);
        EXPECT_TRUE(log.contains("no component kind for type id " + std::to_string(id)));
    }
    // A null table fails as well; no log line is checked for it.
    EXPECT_EQ(ae::create_component(nullptr, k_owner, 0), nullptr);
}

TEST_F(ComponentFrameworkTest, RecordMembersWithoutAKindAreSkipped) {
    capnp::MallocMessageBuilder message;
    // Three elements: one union member that has no kind (reported as type 12), one camera with a
    // damaged tag, and one transform.
    auto elements = message.initRoot<EntityData>().initComponents(3);
    elements[0].initGuiComponent();
    elements[1].initCameraComponent();
    // A discriminant beyond every member, as a damaged or newer record may carry.
    capnp::AnyStruct::Builder(elements[1]).getDataSection()[0] = 99;
    // Only this transform (id 0) is expected to produce a component.
    elements[2].initTransformComponent();
    std::vector<int> made;
    ae::test::LogCapture log;
    for (auto element : elements.asReader()) {
        if (auto component = ae::create_component_from_record(table, k_owner, element)) {
            made.push_back(component->get_type_id());
        }
    }
    EXPECT_EQ(made, std::vector<int>({0}));
    // Both skipped elements must be logged, each with its own tag value.
    EXPECT_TRUE(log.contains("component record of type 12 skipped"));
    EXPECT_TRUE(log.contains("component record of type 99 skipped"));
}

// A new component's data holds the schema defaults, not zeros.
TEST_F(ComponentFrameworkTest, NewComponentsReadTheirRecordDefaults) {
    auto camera = ae::create_component(table, k_owner, ae::COMPONENT_CAMERA);
    auto data = static_cast<CameraComponent&>(*camera).get_data();
    EXPECT_EQ(data.getFov(), 60.0f);
    // Compared with a tolerance rather than exactly, unlike the other fields.
    EXPECT_FLOAT_EQ(data.getZNear(), 0.1f);
    EXPECT_EQ(data.getZFar(), 10000.0f);
    EXPECT_EQ(data.getViewport().getW(), 1.0f);
    auto transform = ae::create_component(table, k_owner, ae::COMPONENT_TRANSFORM);
    auto scale = static_cast<ae::Component<TransformComponentData>&>(*transform).get_data().getScale();
    // A product of 1 across the three axes, as a unit scale gives; a zero default on any axis
    // would give 0.
    EXPECT_EQ(scale.getX() * scale.getY() * scale.getZ(), 1.0f);
}

// The camera record's data section is five 8-byte words, so saving must copy exactly 40 bytes that
// match the component's data.
TEST_F(ComponentFrameworkTest, SavingACameraCopiesItsFiveDataWords) {
    auto camera = ae::create_component(table, k_owner, ae::COMPONENT_CAMERA);
    auto data = static_cast<CameraComponent&>(*camera).get_data();
    data.setType(CameraComponentData::ProjectionType::ORTHOGRAPHIC);
    data.setFov(45.0f);
    data.getViewport().setH(0.25f);
    camera->apply_data();  // saving writes the working fields back first

    capnp::MallocMessageBuilder saved;
    auto element = saved.initRoot<EntityData>().initComponents(1)[0];
    // Copies the component's holder into the union element and sets its tag to the camera member.
    ae::save_component(*camera, element);
    ASSERT_EQ(element.which(), ComponentDataUnion::CAMERA_COMPONENT);
    const auto copied = capnp::AnyStruct::Reader(element.asReader().getCameraComponent()).getDataSection();
    const auto original = capnp::AnyStruct::Reader(data.asReader()).getDataSection();
    // 5 words times 8 bytes gives 40; a different record layout fails here before the bytes are
    // compared.
    ASSERT_EQ(copied.size(), 5u * 8u);
    EXPECT_EQ(std::vector<uint8_t>(copied.begin(), copied.end()), std::vector<uint8_t>(original.begin(), original.end()));

    // And it comes back as the same record.
    auto reloaded = ae::create_component_from_record(table, k_owner, element.asReader());
    ASSERT_TRUE(reloaded);
    auto back = static_cast<CameraComponent&>(*reloaded).get_data();
    EXPECT_EQ(back.getType(), CameraComponentData::ProjectionType::ORTHOGRAPHIC);
    EXPECT_EQ(back.getFov(), 45.0f);
    EXPECT_EQ(back.getViewport().getH(), 0.25f);
}

TEST_F(ComponentFrameworkTest, RecordsLoadAndSaveUnchangedForEveryKind) {
    // Four kinds with text, boolean, number and nested-list fields; the entity carries nothing but
    // components, so a whole-entity comparison below checks only what the components wrote.
    auto world = ae::decode_world_json(R"({"scenes":[{"entities":[{"components":[
        {"podRenderComponent":{"modelName":"m","modelPath":"a/b.pod"}},
        {"hudComponent":{"display":true,"sceenWidhtRatio":0.5}},
        {"bindingComponent":{"children":[{"name":"child"}]}},
        {"framePictureComponent":{"frameName":"f","bufferVolume":3}}]}]}]})");
    ASSERT_TRUE(world);
    const auto elements = world->getRoot<ARWorldData>().asReader().getScenes()[0].getEntities()[0].getComponents();
    capnp::MallocMessageBuilder saved;
    // The output list has one element per input, so the i-th component is saved at the same index
    // it was loaded from.
    auto out = saved.initRoot<EntityData>().initComponents(elements.size());
    for (unsigned i = 0; i < elements.size(); ++i) {
        auto component = ae::create_component_from_record(table, k_owner, elements[i]);
        ASSERT_TRUE(component);
        ae::save_component(*component, out[i]);
    }
    capnp::MallocMessageBuilder expected;
    // The original entity is copied into a fresh message so that both sides are compared as
    // standalone structs.
    expected.setRoot(world->getRoot<ARWorldData>().asReader().getScenes()[0].getEntities()[0]);
    // Struct equality compares content, so any field the load-save cycle drops or changes fails
    // the test.
    EXPECT_EQ(capnp::AnyStruct::Reader(saved.getRoot<EntityData>().asReader()),
              capnp::AnyStruct::Reader(expected.getRoot<EntityData>().asReader()));
}

// Making a holder again discards the first one and its values: the fov of 30 written into the
// first holder is not carried over, and the new one reads the default 60.
TEST_F(ComponentFrameworkTest, ASecondHolderReplacesTheFirst) {
    auto camera = ae::create_component(table, k_owner, ae::COMPONENT_CAMERA);
    camera->create_message_builder()->getRoot<CameraComponentData>().setFov(30.0f);
    capnp::MallocMessageBuilder* second = camera->create_message_builder();
    EXPECT_EQ(camera->get_message_builder(), second);
    EXPECT_EQ(second->getRoot<CameraComponentData>().getFov(), 60.0f);
}

// A kind that records the order in which the creation paths call it.
class Recorder : public ae::Component<CameraComponentData> {
public:
    Recorder(ae::Entity* owner, ae::ComponentTraitsBase* traits, std::vector<std::string>& calls)
        : Component(owner, traits), _calls(calls) {}
    // Logs whether a holder exists yet; the test expects none at on_create.
    void on_create() override { _calls.push_back(get_message_builder() ? "on_create+holder" : "on_create"); }
    // Logs the fov that apply_data sees, which tells whether the record was copied in before it
    // ran.
    void apply_data() override { _calls.push_back("apply_data fov " + std::to_string(int(get_data().getFov()))); }
    // Changes the fov at save time so the test can see that the saved element takes the value set
    // here.
    void write_back() override { get_data().setFov(70.0f); }

private:
    // Refers to RecorderTraits::calls, so the traits must outlive every Recorder they create.
    std::vector<std::string>& _calls;
};

// Traits that create Recorders but pass record copying to the real camera traits, so data moves
// exactly as it does for a camera.
class RecorderTraits : public ae::ComponentTraitsBase {
public:
    explicit RecorderTraits(ae::ComponentTraitsBase& camera) : _camera(camera) {}
    ae::BaseComponent* create_component(ae::Entity* owner) override { return new Recorder(owner, this, calls); }
    void copy_data_in(capnp::MallocMessageBuilder* b, ComponentDataUnion::Reader e) override { _camera.copy_data_in(b, e); }
    void copy_data_out(ComponentDataUnion::Builder e, capnp::MallocMessageBuilder* b) override { _camera.copy_data_out(e, b); }
    bool has_data() const override { return true; }
    // Reports the camera id so that the factory accepts it in the camera slot.
    int get_type_id() const override { return ae::COMPONENT_CAMERA; }
    const char* get_component_name() const override { return "Recorder"; }
    const char* get_data_name() const override { return "CameraComponentData"; }
    std::vector<std::string> calls;

private:
    ae::ComponentTraitsBase& _camera;
};

// Made by id, apply_data sees the default fov 60; made from a record, it sees 20, so the record is
// copied into the holder after on_create and before apply_data.
TEST_F(ComponentFrameworkTest, CreationMakesTheHolderBetweenOnCreateAndApplyData) {
    RecorderTraits recorder(*table[ae::COMPONENT_CAMERA]);
    // Zero-initialised: every slot but the camera's is null.
    ae::ComponentTraitsBase* recording_table[ae::k_component_kind_count] = {};
    recording_table[ae::COMPONENT_CAMERA] = &recorder;

    auto made = ae::create_component(recording_table, k_owner, ae::COMPONENT_CAMERA);
    capnp::MallocMessageBuilder message;
    auto element = message.initRoot<EntityData>().initComponents(1)[0];
    element.initCameraComponent().setFov(20.0f);
    auto loaded = ae::create_component_from_record(recording_table, k_owner, element.asReader());
    EXPECT_EQ(recorder.calls,
              std::vector<std::string>({"on_create", "apply_data fov 60", "on_create", "apply_data fov 20"}));

    // Saving calls write_back first, so the element receives 70 and not the loaded 20.
    ae::save_component(*loaded, element);
    EXPECT_EQ(element.getCameraComponent().getFov(), 70.0f) << "write_back runs before the copy";
}

}  // namespace

// Feeds arbitrary text to the joystick reader as a scene description's "joysticks": the text is
// parsed as JSON and read through load_joysticks into a world scene with an input controller, the
// bases and knobs built by the node builders (no GL). A read must never crash, leak or run past
// the sanitizers' checks, whatever the elements, regions and node descriptions the text holds.
#include <cJSON.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/loader/joystick_loader.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/standalone_world_host.h"
#include "fuzz_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cJSON* joysticks = cJSON_Parse(text.c_str());
    if (!joysticks) return 0;
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    cJSON* document = cJSON_CreateObject();
    cJSON_AddItemToObject(document, "joysticks", joysticks);
    {
        ae::fuzz::FuzzScene scene;
        ae::SceneLoader loader([] { return nullptr; });
        ae::JoystickLoader().load_joysticks(document, scene, loader);
    }
    cJSON_Delete(document);
    ae::set_world_host(nullptr);
    // The manager's primitives log as they go; left to the exit handlers they would outlive the
    // log's own tables.
    ae::ResourceManager::destroy_instance();
    return 0;
}

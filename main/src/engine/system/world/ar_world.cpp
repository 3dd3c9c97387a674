#include "engine/system/world/ar_world.h"

#include <capnp/message.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/base/utils/data_buffer.h"
#include "engine/log/log.h"
#include "engine/system/world/record_message.h"
#include "engine/system/world/schema/arworld_data.cpb.h"
#include "engine/system/world/world_data_codec.h"
#include "engine/system/world/world_scene.h"

namespace ae {

namespace {

std::unique_ptr<capnp::MallocMessageBuilder> decode(const DataBuffer& bytes, bool json) {
    if (json) return decode_world_json(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return read_packed_world(bytes.data(), bytes.size());
}

using OwnedScenes = std::vector<std::unique_ptr<WorldScene>>;

// Whether the record stays within the entity and component bounds of one load; it is counted
// before anything is built, with a stack of entity lists in place of recursion into bindings.
bool within_load_bounds(cproto::ARWorldData::Reader root) {
    if (root.getScenes().size() > k_world_max_scenes) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "world refused: more than %llu scenes in one load\n",
               static_cast<unsigned long long>(k_world_max_scenes));
        return false;
    }
    uint64_t entities = 0;
    uint64_t components = 0;
    std::vector<capnp::List<cproto::EntityData>::Reader> pending;
    for (auto scene : root.getScenes()) pending.push_back(scene.getEntities());
    while (!pending.empty()) {
        const auto list = pending.back();
        pending.pop_back();
        entities += list.size();
        for (auto entity : list) {
            const auto elements = entity.getComponents();
            components += elements.size();
            if (entities > k_world_max_entities || components > k_world_max_components) {
                AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE,
                       "world refused: more than %llu entities or %llu components in one load\n",
                       static_cast<unsigned long long>(k_world_max_entities),
                       static_cast<unsigned long long>(k_world_max_components));
                return false;
            }
            for (auto element : elements) {
                if (element.isBindingComponent()) pending.push_back(element.getBindingComponent().getChildren());
            }
        }
    }
    return true;
}

// The record's name and every scene, or false when reading them threw (a packed record may hold a
// pointer of another kind than its field): the scenes built so far are freed with `scenes` then.
bool build_world(cproto::ARWorldData::Reader root, std::string& name, OwnedScenes& scenes) {
    try {
        if (!within_load_bounds(root)) return false;
        name = root.getName().cStr();
        for (auto record : root.getScenes()) scenes.push_back(std::make_unique<WorldScene>(record));
        return true;
    } catch (const kj::Exception& e) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "world building failed: %s\n", e.getDescription().cStr());
    } catch (const std::exception& e) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "world building failed: %s\n", e.what());
    }
    return false;
}

}  // namespace

ARWorld::~ARWorld() {
    for (WorldScene* scene : _scenes) delete scene;
}

bool ARWorld::load(const DataBuffer& bytes, bool json) {
    // The world changes only once the whole record is decoded and every scene built, so a refused
    // input leaves name, scenes and current scene as they were.
    std::unique_ptr<capnp::MallocMessageBuilder> message = decode(bytes, json);
    std::string name;
    OwnedScenes scenes;
    const bool built = message && build_world(message->getRoot<cproto::ARWorldData>().asReader(), name, scenes);
    if (!built) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "world not loaded from %u bytes of %s\n", bytes.size(),
               json ? "JSON" : "packed data");
        return false;
    }
    _name = name;
    for (auto& scene : scenes) _scenes.push_back(scene.release());
    if (!_scenes.empty()) _current_scene = _scenes.front();
    return true;
}

bool ARWorld::save(DataBuffer& out, bool json) const {
    auto message = make_record_message();
    auto root = message->initRoot<cproto::ARWorldData>();
    root.setName(_name);
    auto scenes = root.initScenes(static_cast<unsigned>(_scenes.size()));
    for (size_t i = 0; i < _scenes.size(); ++i) _scenes[i]->save(scenes[static_cast<unsigned>(i)]);
    std::vector<uint8_t> bytes;
    if (json) {
        std::string text;
        if (!encode_world_json(*message, text)) return false;
        // Readers of a saved file may take it as a C string, so the text carries its terminator.
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
    } else if (!write_packed_world(*message, bytes)) {
        return false;
    }
    out.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

WorldScene* ARWorld::add_scene(const std::string& name) {
    _scenes.push_back(new WorldScene(name));
    return _scenes.back();
}

void ARWorld::add_existing_scene(WorldScene* scene) {
    if (scene && std::find(_scenes.begin(), _scenes.end(), scene) == _scenes.end()) _scenes.push_back(scene);
}

void ARWorld::remove_scene(WorldScene* scene) {
    auto it = std::find(_scenes.begin(), _scenes.end(), scene);
    if (it == _scenes.end()) return;
    _scenes.erase(it);
    delete scene;
    if (_current_scene == scene) _current_scene = _scenes.empty() ? nullptr : _scenes.front();
}

void ARWorld::set_current_scene(WorldScene* scene) {
    if (std::find(_scenes.begin(), _scenes.end(), scene) != _scenes.end()) _current_scene = scene;
}

void ARWorld::set_current_scene_by_name(const std::string& name) {
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&name](WorldScene* s) { return s->get_name() == name; });
    if (it != _scenes.end()) _current_scene = *it;
}

}  // namespace ae

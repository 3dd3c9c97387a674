// The persistent form of a world: a name and the scenes it owns, one of them current. It is rebuilt
// from a world record given as JSON text or as a packed message, and written back in either form.
// Its scenes are apart from the world scene the per-frame passes run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ae {

class DataBuffer;
class WorldScene;

// Bounds of one world load, so that a small hostile file cannot make the engine build without end
// (a few kilobytes of packed record can list a hundred thousand components). A case's world holds
// hundreds of entities; beyond these the load is refused whole.
constexpr size_t k_world_max_file_bytes = 16u << 20;  // of a world file the engine reads
constexpr uint64_t k_world_max_scenes = 256;
constexpr uint64_t k_world_max_entities = 8192;       // children of bindings included
constexpr uint64_t k_world_max_components = 32768;

class ARWorld {
public:
    ARWorld() = default;
    // Deletes every scene (each deleting its entities).
    virtual ~ARWorld();
    ARWorld(const ARWorld&) = delete;
    ARWorld& operator=(const ARWorld&) = delete;

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    WorldScene* get_current_scene() const { return _current_scene; }
    const std::vector<WorldScene*>& get_scenes() const { return _scenes; }

    // Takes the record's name and appends its scenes after those already held; the first listed
    // scene is current afterwards. Input that is not a world record, or that holds more entities or
    // components than the bounds above, leaves the world exactly as it was and gives false with a
    // log line; nothing is thrown.
    bool load(const DataBuffer& bytes, bool json);
    // The world as pretty-printed JSON followed by one NUL byte, or as a packed message. False (with
    // a log line, `out` untouched) when it cannot be written.
    bool save(DataBuffer& out, bool json) const;

    // A new empty scene, appended.
    WorldScene* add_scene(const std::string& name);
    // Appends the scene unless it is listed already; the world owns it then.
    void add_existing_scene(WorldScene* scene);
    // Deletes a listed scene. When it was current, the first remaining scene (or none) is current.
    void remove_scene(WorldScene* scene);
    // An unlisted scene or an unknown name changes nothing.
    void set_current_scene(WorldScene* scene);
    void set_current_scene_by_name(const std::string& name);

private:
    WorldScene* _current_scene = nullptr;
    std::string _name;
    std::vector<WorldScene*> _scenes;
};

}  // namespace ae

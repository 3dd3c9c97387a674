// What the direct-GL renderer loads from files and shares: shaders, textures and GL materials. The
// resource manager caches them by the id of their name, so one file is loaded once however many
// entities use it, and re-creates their GL objects when the context was lost.
#pragma once

#include <cstdint>
#include <string>

namespace ae {

// The index of a cache table and of a default folder inside the case.
enum ResourceType : int {
    RESOURCE_NONE = 0,
    RESOURCE_MATERIAL = 1,
    RESOURCE_TEXTURE = 2,
    RESOURCE_SHADER = 3,
    RESOURCE_MODEL = 4,
    RESOURCE_ANIMATION = 5,
    RESOURCE_FILE = 6,
    RESOURCE_OTHER = 7,
};
constexpr int k_resource_type_count = 8;

// Which kind of texture the manager makes.
enum TextureType : int {
    TEXTURE_IMAGE = 0,
    TEXTURE_VIDEO = 1,
    TEXTURE_SHADOW = 2,
    TEXTURE_CUBE = 3,
    TEXTURE_EMPTY = 4,
};
// What a material reports for a slot it does not have.
constexpr int k_no_texture_type = 6;

class Resource {
public:
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Re-creates the GL objects, for example after the context was lost.
    virtual void reload() {}

    void set_name(const std::string& name) { _name = name; }
    const std::string& get_name() const { return _name; }
    uint32_t get_id() const { return _id; }
    uint64_t get_memory_size() const { return _memory_size; }
    uint64_t get_load_time() const { return _load_time; }
    bool is_available() const { return _available; }

protected:
    Resource() = default;

    std::string _name;
    uint32_t _id = 0;
    uint64_t _memory_size = 0;  // what a subclass counts: its source files, or decoded texels
    uint64_t _load_time = 0;    // ms clock at the last load
    bool _available = false;    // the GL objects exist and can be used
};

}  // namespace ae

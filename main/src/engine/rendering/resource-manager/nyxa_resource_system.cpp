/*
 * Keeps named render-device textures and shader databases in hash-keyed tables for the engine.
 * Textures sit in two tables, each behind its own mutex: one for what this system loads or
 * creates, one for textures other producers share. Locks are held only for the table work;
 * references being dropped are moved into locals declared before the lock, so device objects are
 * destroyed after it is released. An entry whose handle is no longer valid counts as absent and is
 * replaced by the next store. init makes four one-texel built-in textures, and reset_resources
 * empties both texture tables before making them again.
 */
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

namespace {

// Set by each constructor, so it points at the newest instance.
std::atomic<NyxaResourceSystem*> s_instance{nullptr};

const HashedName k_user_database("UserCustomShaderDB");

// Point sampling of one texel.
constexpr uint32_t k_builtin_flags = gfx::SAMPLER_MIN_POINT | gfx::SAMPLER_MAG_POINT;

// The tables compare hashes only: a set key is copied without its text, which lookups would only
// copy for nothing.
HashedName key_of(const char* name, const HashedName& key) {
    // An unset key is hashed from `name`; a set key passes on only its hash.
    if (!key.is_set()) return HashedName(name);
    HashedName hash_only;
    hash_only.hash = key.hash;
    return hash_only;
}

// Absolute paths are used as given; any other path is resolved by the resource manager.
std::string resolve_path(const TextureSource& source) {
    return source.absolute ? std::string(source.path) : ResourceManager::get_instance()->get_resource_path(source.path);
}

}  // namespace

const HashedName NyxaResourceSystem::k_white("white");
const HashedName NyxaResourceSystem::k_transparent("transparent");
const HashedName NyxaResourceSystem::k_red("red");
const HashedName NyxaResourceSystem::k_cubemap("cubemap");

NyxaResourceSystem::NyxaResourceSystem() : TExeNode(SystemType::Resource) { s_instance.store(this); }

NyxaResourceSystem::~NyxaResourceSystem() {
    NyxaResourceSystem* self = this;
    // Clears the pointer only while it still points at this object, so a newer instance stays
    // registered.
    s_instance.compare_exchange_strong(self, nullptr);
    clear_tables();
}

NyxaResourceSystem* NyxaResourceSystem::get_instance() { return s_instance.load(); }

void NyxaResourceSystem::init() {
    create_builtin_textures();
    SystemNode::init();
}

void NyxaResourceSystem::shutdown() {
    SystemNode::shutdown();
    clear_tables();
}

// The locals are declared before both locks, so they are destroyed after the locks are released,
// and the last references destroy their textures outside them.
void NyxaResourceSystem::clear_tables() {
    // Emptied outside the locks: the last references destroy device objects.
    TextureTable textures, shared;
    std::unordered_map<HashedName, ShaderDatabaseRef> databases;
    {
        std::lock_guard<std::mutex> lock(_tables_mutex);
        textures.swap(_textures);
        databases.swap(_databases);
    }
    std::lock_guard<std::mutex> lock(_shared_mutex);
    shared.swap(_shared_textures);
}

GpuTextureRef NyxaResourceSystem::lookup(const TextureTable& table, std::mutex& mutex, const HashedName& key) const {
    // An unset key is hashed from its text and looked up again.
    if (!key.is_set()) return lookup(table, mutex, HashedName(key.text.c_str()));
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = table.find(key);
    return found == table.end() ? nullptr : found->second;
}

// The first live texture under a key wins: when a load races with another, both callers get the
// stored one, and the texture that lost is dropped after the lock.
GpuTextureRef NyxaResourceSystem::store(TextureTable& table, std::mutex& mutex, const HashedName& key,
                                        GpuTextureRef texture) {
    GpuTextureRef loser;
    {
        std::lock_guard<std::mutex> lock(mutex);
        GpuTextureRef& slot = table[key];
        if (is_live(slot)) {
            loser = std::move(texture);
            texture = slot;
        } else {
            loser = std::move(slot);  // a dead entry, replaced
            slot = texture;
        }
    }
    return texture;  // `loser` goes here, outside the lock
}

bool NyxaResourceSystem::remove(TextureTable& table, std::mutex& mutex, const HashedName& key) {
    GpuTextureRef removed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = table.find(key);
        // An absent or dead entry gives false and leaves the table as it was, dead entry included.
        if (found == table.end() || !is_live(found->second)) return false;
        removed = std::move(found->second);
        table.erase(found);
    }
    return true;
}

GpuTextureRef NyxaResourceSystem::make_texture(const HashedName& key, const TextureCreateInfo& info,
                                               uint32_t sampler_flags) {
    const gfx::TextureHandle handle = info.create();
    // A failed device creation stores nothing and gives null.
    if (!gfx::is_valid(handle)) return nullptr;
    return store(_textures, _tables_mutex, key,
                 std::make_shared<GpuTexture>(info.width, info.height, sampler_flags, handle));
}

GpuTextureRef NyxaResourceSystem::create_texture(const HashedName& key, const TextureCreateInfo& info) {
    GpuTextureRef existing = find_texture(key);
    if (is_live(existing)) {
        // The memory is released here because the existing texture is kept and `info` is never
        // used.
        gfx::release(info.memory);  // not used, and nobody else will give it back
        return existing;
    }
    return make_texture(key, info, 0);
}

GpuTextureRef NyxaResourceSystem::load_texture(const TextureSource& source, const HashedName& key_in,
                                               uint32_t sampler_flags) {
    if (!source.path) return nullptr;
    const HashedName key = key_of(source.path, key_in);
    GpuTextureRef existing = find_texture(key);
    if (is_live(existing)) {
        // A reload drops the table's entry before loading again; holders keep the old texture, and
        // if the new load fails the key stays absent.
        if (!source.reload) return existing;
        remove(_textures, _tables_mutex, key);
    }
    gfx::ImageContainer* image = load_image_container(resolve_path(source).c_str());
    if (!image) return nullptr;
    return make_texture(key, TextureCreateInfo::from_image(image, sampler_flags), sampler_flags);
}

GpuTextureRef NyxaResourceSystem::create_texture_from_pixels(const TextureSource& source, const HashedName& key_in,
                                                             const uint8_t* rgba, uint16_t width, uint16_t height,
                                                             uint32_t sampler_flags) {
    const HashedName key = key_of(source.path, key_in);
    GpuTextureRef existing = find_texture(key);
    if (is_live(existing)) return existing;
    // A live texture under the key is returned before the pixels are checked, so null or empty
    // pixels still find it.
    if (!rgba || width == 0 || height == 0) return nullptr;
    TextureCreateInfo info;
    info.width = width;
    info.height = height;
    info.flags = sampler_flags;
    info.memory = gfx::copy(rgba, uint32_t(width) * height * 4);
    return make_texture(key, info, sampler_flags);
}

GpuTextureRef NyxaResourceSystem::load_cube_texture(const TextureSource& source, const HashedName& key_in,
                                                    uint32_t texture_flags, int mip_count) {
    if (!source.path) return nullptr;
    const HashedName key = key_of(source.path, key_in);
    GpuTextureRef existing = find_texture(key);
    if (is_live(existing)) return existing;
    const std::string path = source.path;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "invalid cube texture file name\n");
        return nullptr;
    }
    // A mip count of 0 loads one level; n loads levels 0..n.
    if (mip_count < 0 || mip_count > k_max_cube_mips) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cube texture %s: mip count %d outside 0..%d\n", source.path, mip_count,
               k_max_cube_mips);
        return nullptr;
    }
    static const char* const k_sides[6] = {"_px", "_nx", "_py", "_ny", "_pz", "_nz"};
    const std::string base = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    gfx::TextureHandle cube;
    uint32_t size = 0;
    gfx::TextureFormat::Enum format = gfx::TextureFormat::Count;
    for (int level = 0; level <= mip_count; ++level) {
        for (uint8_t side = 0; side < 6; ++side) {
            // For "sky.png", mip count 0 reads sky_px.png through sky_nz.png; mip count 2 reads
            // sky_0_px.png, then sky_1_… and sky_2_….
            const std::string level_part = mip_count == 0 ? "" : "_" + std::to_string(level);
            const std::string face = base + level_part + k_sides[side] + extension;
            gfx::ImageContainer* image =
                load_image_container(ResourceManager::get_instance()->get_resource_path(face).c_str());
            // The cube is made from the first face that loads, is square and fits 16 bits; that
            // face sets the size and format for all the others.
            if (image && !gfx::is_valid(cube) && image->width == image->height && image->width <= 0xFFFF) {
                size = image->width;
                format = image->format;
                cube = gfx::create_texture_cube(uint16_t(size), mip_count > 0, 1, format, texture_flags);
            }
            // Every face of a level is that level's size of the first face, in its format.
            const uint32_t expected = std::max<uint32_t>(size >> level, 1);
            // A face that fails to load, or whose format or size differs from what is expected,
            // frees its image, destroys the cube and ends the load with nothing stored.
            if (!image || !gfx::is_valid(cube) || image->format != format || image->width != expected ||
                image->height != expected) {
                if (image) gfx::image_free(image);
                gfx::destroy(cube);
                return nullptr;
            }
            gfx::update_texture_cube(cube, 0, side, uint8_t(level), 0, 0, uint16_t(expected), uint16_t(expected),
                                     image_memory(image));
        }
    }
    // A cube is stored with width and height 0.
    return store(_textures, _tables_mutex, key, std::make_shared<GpuTexture>(0, 0, 0, cube));
}

bool NyxaResourceSystem::remove_texture(const TextureSource& source, const HashedName& key) {
    return remove(_textures, _tables_mutex, key_of(source.path, key));
}

GpuTextureRef NyxaResourceSystem::find_texture(const HashedName& key) const {
    return lookup(_textures, _tables_mutex, key);
}

GpuTextureRef NyxaResourceSystem::wrap_texture(gfx::TextureHandle handle, const HashedName& key_in, uint32_t width,
                                               uint32_t height) {
    if (!gfx::is_valid(handle)) return nullptr;
    const HashedName key = key_of(key_in.text.c_str(), key_in);
    GpuTextureRef replaced;
    std::lock_guard<std::mutex> lock(_tables_mutex);
    GpuTextureRef& slot = _textures[key];
    // The same handle at the same size gives the existing entry; anything else, live or not, is
    // replaced by a new wrapper.
    if (is_live(slot) && slot->handle.idx == handle.idx && slot->width == width && slot->height == height) {
        return slot;
    }
    // The deleter forgets the handle first, so the entry's last reference leaves it to its owner.
    GpuTextureRef wrapped(new GpuTexture(width, height, 0, handle), [](GpuTexture* texture) {
        texture->handle = gfx::TextureHandle();
        delete texture;
    });
    replaced = std::move(slot);  // goes after the lock, declared before it
    slot = wrapped;
    return wrapped;
}

bool NyxaResourceSystem::add_shared_texture(const HashedName& key, gfx::TextureHandle handle, uint32_t width,
                                            uint32_t height) {
    if (!gfx::is_valid(handle)) return false;
    auto texture = std::make_shared<GpuTexture>(width, height, 0, handle);
    // A taken key keeps its texture; ours goes with the last reference, here.
    return store(_shared_textures, _shared_mutex, key_of(key.text.c_str(), key), texture) == texture;
}

GpuTextureRef NyxaResourceSystem::find_shared_texture(const HashedName& key) const {
    return lookup(_shared_textures, _shared_mutex, key);
}

bool NyxaResourceSystem::remove_shared_texture(const TextureSource& source, const HashedName& key) {
    return remove(_shared_textures, _shared_mutex, key_of(source.path, key));
}

ShaderDatabaseRef NyxaResourceSystem::get_database(const char* file, const HashedName& key_in, bool no_load) {
    const HashedName key = key_of(file, key_in);
    if (ShaderDatabaseRef found = find_database(key)) return found;
    auto database = std::make_shared<ShaderDatabase>();
    // With `no_load` the database stays empty; with no file it reads the built-in data. The read
    // happens outside the lock, so two threads may both read.
    if (!no_load) {
        if (file) {
            database->read_file(file);
        } else {
            database->read_builtin();
        }
    }
    std::lock_guard<std::mutex> lock(_tables_mutex);
    ShaderDatabaseRef& slot = _databases[key];
    // Another thread's database, stored while this one was read, wins; ours goes with `database`.
    if (!slot) slot = database;
    return slot;
}

ShaderDatabaseRef NyxaResourceSystem::find_database(const HashedName& key) const {
    std::lock_guard<std::mutex> lock(_tables_mutex);
    const auto found = _databases.find(key);
    return found == _databases.end() ? nullptr : found->second;
}

void NyxaResourceSystem::reset_resources() {
    // Both tables are swapped out under their own locks; their textures are destroyed when the
    // function returns, outside both locks.
    TextureTable textures, shared;
    {
        std::lock_guard<std::mutex> lock(_tables_mutex);
        textures.swap(_textures);
    }
    {
        std::lock_guard<std::mutex> lock(_shared_mutex);
        shared.swap(_shared_textures);
    }
    // The user database stays in its table; only its own tables are cleared.
    if (ShaderDatabaseRef user = find_database(k_user_database)) user->clear_tables();
    create_builtin_textures();
}

// Makes each built-in that is not live yet as a one-texel texture with point sampling; the cube
// gets the same colour on all six faces.
void NyxaResourceSystem::create_builtin_textures() {
    struct Builtin {
        const HashedName* name;
        uint8_t kind;
        uint8_t rgba[4];
    };
    const Builtin builtins[] = {
        {&k_cubemap, TextureCreateInfo::TextureCube, {255, 255, 255, 255}},
        {&k_white, TextureCreateInfo::Texture2D, {255, 255, 255, 255}},
        {&k_transparent, TextureCreateInfo::Texture2D, {0, 0, 0, 0}},
        {&k_red, TextureCreateInfo::Texture2D, {255, 0, 0, 255}},
    };
    for (const Builtin& builtin : builtins) {
        // Built-ins that are still live are kept, so calling this again only remakes the ones that
        // are missing or dead.
        if (is_live(find_texture(*builtin.name))) continue;
        const int faces = builtin.kind == TextureCreateInfo::TextureCube ? 6 : 1;
        uint8_t texels[6 * 4];
        for (int face = 0; face < faces; ++face) std::copy(builtin.rgba, builtin.rgba + 4, texels + face * 4);
        TextureCreateInfo info;
        info.kind = builtin.kind;
        info.width = 1;
        info.height = 1;
        info.flags = k_builtin_flags;
        info.memory = gfx::copy(texels, uint32_t(faces) * 4);
        create_texture(*builtin.name, info);
    }
}

}  // namespace ae

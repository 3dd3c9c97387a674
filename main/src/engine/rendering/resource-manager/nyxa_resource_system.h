// The renderer's resource registry, second system of the engine's chain: textures by hashed name
// (loaded from files, made from pixels or descriptions, cube maps from six face files), the
// built-in textures, the textures other threads make, and the shader databases.
//
// The IO thread loads a case while the render thread draws, so the texture and database tables
// share one lock and the shared-texture table has its own; each is held over the table step only,
// never over decoding or device calls. Of two threads making one key, the first stored wins and
// the other's texture is destroyed.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "engine/rendering/render/exe_node.h"
#include "engine/rendering/resource-manager/gpu_texture.h"
#include "engine/rendering/resource-manager/shader_database.h"
#include "engine/rendering/resource-manager/texture_create_info.h"
#include "engine/rendering/resource-manager/texture_files.h"
#include "engine/resource/hashed_name.h"

namespace ae {

class NyxaResourceSystem : public TExeNode<NyxaResourceSystem, SystemType> {
public:
    // Built-in 1x1 textures.
    static const HashedName k_white;
    static const HashedName k_transparent;
    static const HashedName k_red;
    static const HashedName k_cubemap;
    // Cube maps are read with at most this many levels below the first.
    static constexpr int k_max_cube_mips = 15;

    // Links itself into the engine's chain, which deletes it.
    NyxaResourceSystem();
    ~NyxaResourceSystem() override;
    // Null when no engine holds one.
    static NyxaResourceSystem* get_instance();

    // The built-in textures, then the rest of the chain.
    void init() override;
    // The rest of the chain first, then every table emptied.
    void shutdown() override;

    // Keys: an unset key is the hash of the name (the source's path).
    // A live texture under the key as it is; otherwise the described texture, stored under the
    // key. Null when the device refuses it.
    GpuTextureRef create_texture(const HashedName& key, const TextureCreateInfo& info);
    GpuTextureRef load_texture(const TextureSource& source, const HashedName& key = {}, uint32_t sampler_flags = 0);
    // RGBA8 pixels, width × height, copied; null pixels give null.
    GpuTextureRef create_texture_from_pixels(const TextureSource& source, const HashedName& key, const uint8_t* rgba,
                                             uint16_t width, uint16_t height, uint32_t sampler_flags);
    // Six faces named <base>_px<ext> ... <base>_nz<ext>, or with mips <base>_<level>_px<ext>, for
    // levels 0..mip_count (0..k_max_cube_mips). A face that is missing, unlike the first in format,
    // not square or not of its level's size fails the whole cube: null, and no texture is left.
    GpuTextureRef load_cube_texture(const TextureSource& source, const HashedName& key, uint32_t texture_flags,
                                    int mip_count);
    // True when a live texture was removed; a dead entry stays.
    bool remove_texture(const TextureSource& source, const HashedName& key = {});
    GpuTextureRef find_texture(const HashedName& key) const;
    // Names a texture that another owner keeps (a render pass's colour texture, owned by its
    // frame buffer): the entry never destroys it. A live entry of the same handle and size is
    // given back; anything else under the key is replaced, so that a pass rebuilt with a new
    // texture is found under its name at once. Null, touching nothing, for an invalid handle.
    GpuTextureRef wrap_texture(gfx::TextureHandle handle, const HashedName& key, uint32_t width, uint32_t height);

    // Takes the handle: false, and the texture destroyed at once, when the key holds a live
    // texture already; false, touching nothing, for an invalid handle.
    bool add_shared_texture(const HashedName& key, gfx::TextureHandle handle, uint32_t width, uint32_t height);
    GpuTextureRef find_shared_texture(const HashedName& key) const;
    bool remove_shared_texture(const TextureSource& source, const HashedName& key = {});

    // A live database under the key; otherwise a new one, filled from `file` (the engine's
    // resource folder) or, without a file, from the built-in data, unless `no_load`.
    ShaderDatabaseRef get_database(const char* file, const HashedName& key, bool no_load);
    ShaderDatabaseRef find_database(const HashedName& key) const;

    // Between cases: both texture tables emptied, the case's own shader database emptied, the
    // built-in textures made again. Textures held elsewhere live on until their holders let go.
    void reset_resources();
    void create_builtin_textures();

private:
    using TextureTable = std::unordered_map<HashedName, GpuTextureRef>;

    // An unset key is the hash of its text.
    GpuTextureRef lookup(const TextureTable& table, std::mutex& mutex, const HashedName& key) const;
    // Stores `texture` unless the key holds a live one already, which is given instead.
    GpuTextureRef store(TextureTable& table, std::mutex& mutex, const HashedName& key, GpuTextureRef texture);
    bool remove(TextureTable& table, std::mutex& mutex, const HashedName& key);
    GpuTextureRef make_texture(const HashedName& key, const TextureCreateInfo& info, uint32_t sampler_flags);
    void clear_tables();

    // Guards the texture and the database table.
    mutable std::mutex _tables_mutex;
    TextureTable _textures;
    std::unordered_map<HashedName, ShaderDatabaseRef> _databases;
    mutable std::mutex _shared_mutex;
    TextureTable _shared_textures;
};

// Replaces the pixels of the texture <base_name>_video_texture with a frame of `width` × `height`
// pixels of `bytes_per_pixel` (1, 3 or 4) bytes; a texture of another size is made again at the
// frame's size first. Nothing happens when the texture or the pixels are missing.
void update_video_texture(uint32_t width, uint32_t height, const uint8_t* pixels, const char* base_name,
                          uint32_t bytes_per_pixel);

}  // namespace ae

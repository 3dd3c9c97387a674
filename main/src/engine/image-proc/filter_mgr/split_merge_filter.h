// The second stage of the split-screen effect: repeats the selected region over the whole output
// in a grid, mirroring alternate tiles where asked, and colours each tile by its own lookup table
// or, in delayed mode, shows in it an older frame of the select stage's ring.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/filter_framework/filter.h"

namespace ae {

class SplitFilter;
struct DecodedRgbaImage;

class SplitMergeFilter : public Filter {
public:
    static constexpr int k_tile_count = 9;

    // Null when the allocation or the program build fails.
    static SplitMergeFilter* create(SplitFilter* owner);
    explicit SplitMergeFilter(SplitFilter* owner);
    ~SplitMergeFilter() override;

    bool init();
    // Uploads pending tile images (LUT mode) or picks the delayed frames, then binds the frame.
    void prepare_textures() override;
    // One pass, or two blended passes above six tiles: there are six tile samplers.
    void draw() override;

    void set_mirror(float s, float t);
    void set_repeat_count(int x, int y);
    // Clamped to [0, 1].
    void set_strength(float value);
    void set_one_screen_split(int value) { _one_screen_split = value; }
    void set_use_delayed_cache(int value) { _use_delayed_cache = value; }
    // Ignored unless 0 <= i < 9.
    void set_tile_index(int i, int value);
    // Ignored when either side is below 1 or both equal the current size.
    void set_lut_size(int width, int height);
    // Decodes `path` as RGBA for `tile`, to be uploaded at the next frame with its own size. An
    // empty path or an image that does not decode changes nothing; false then.
    bool load_tile_image(const std::string& path, int tile);

    float get_strength() const { return _strength; }
    float get_dimension() const { return _dimension; }
    float get_lut_width() const { return _lut_width; }
    float get_lut_height() const { return _lut_height; }
    int get_one_screen_split() const { return _one_screen_split; }
    int get_use_delayed_cache() const { return _use_delayed_cache; }
    // The texture the last frame drew in tile `i`, null when none.
    TextureObject* get_tile_texture(int i) const;
    int get_last_pass_count() const { return _last_pass_count; }

private:
    struct Tile {
        TextureObject* lut = nullptr;      // owned, LUT mode
        TextureObject* delayed = nullptr;  // borrowed from the ring for one frame, delayed mode
        std::unique_ptr<DecodedRgbaImage> pending;
    };

    void _bind_tile(int tile, int unit);
    void _draw_pass();
    TextureObject* _frame_texture(int tile) const;

    SplitFilter* _owner;
    float _repeat_count[2] = {1, 1};
    float _mirror[2] = {0, 0};
    float _lut_width = 512;
    float _lut_height = 512;
    float _dimension = 64;
    float _strength = 0.5f;
    int _one_screen_split = 0;
    int _use_delayed_cache = 0;
    int _indexes[k_tile_count] = {};
    std::array<Tile, k_tile_count> _tiles;
    int _last_pass_count = 0;

    enum Location { REPEAT_COUNT_X, REPEAT_X, REPEAT_COUNT_Y, WRAP_S, WRAP_T, LUT_HEIGHT, LUT_WIDTH, DIMENSION,
                    INDEXES, STRENGTH, ONE_SCREEN_SPLIT, USE_DELAYED_CACHE, LOCATION_COUNT };
    int _locations[LOCATION_COUNT];
};

}  // namespace ae

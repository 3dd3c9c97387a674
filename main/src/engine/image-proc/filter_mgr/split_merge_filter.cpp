/*
 * Builds the merge stage's shader and draws the tiled output. The fragment shader maps each pixel
 * to a grid cell and a place inside that cell, and mirrors odd cells when asked. It then reads
 * from the indexes array which texture unit that cell uses; the C++ side fills that array for each
 * pass from the tiles' textures. Tile images are decoded on any thread under the owner's mutex,
 * uploaded in prepare_textures on the render thread, and bound in draw, which splits more than six
 * tiles into two blended passes.
 */
#include "engine/image-proc/filter_mgr/split_merge_filter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <mutex>

#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/lut_lookup.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/filter_mgr/split_filter.h"
#include "engine/image-proc/filter_mgr/split_select_filter.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"
#include "engine/log/str_format.h"

namespace ae {

namespace {

// Units 1 to 6 hold tiles; unit 0 is the frame.
constexpr int kTileUnits = 6;

// Scales the texture coordinate by the column and row counts, so with 3 x 2 tiles it runs over [0,
// 3] x [0, 2] and its integer part names the cell.
const char* const kRepeatVertexShader =
    "attribute vec4 position;\n"
    "attribute vec4 tex_coord;\n"
    "uniform mat4 mvp_matrix;\n"
    "uniform highp float repeat_count_x;\n"
    "uniform highp float repeat_count_y;\n"
    "varying highp vec2 v_tex_coord;\n"
    "void main() {\n"
    "    gl_Position = mvp_matrix * position;\n"
    "    v_tex_coord = tex_coord.xy * vec2(repeat_count_x, repeat_count_y);\n"
    "}\n";

std::string tile_fragment_shader() {
    std::string text =
        "precision highp float;\n"
        "varying highp vec2 v_tex_coord;\n"
        "uniform sampler2D color_map;\n"
        "uniform sampler2D color_map1;\n"
        "uniform sampler2D color_map2;\n"
        "uniform sampler2D color_map3;\n"
        "uniform sampler2D color_map4;\n"
        "uniform sampler2D color_map5;\n"
        "uniform sampler2D color_map6;\n"
        "uniform float repeat_x;\n"
        "uniform float wrap_mode_s;\n"
        "uniform float wrap_mode_t;\n"
        "uniform float lut_height;\n"
        "uniform float lut_width;\n"
        "uniform float dimension;\n"
        "uniform float strength;\n"
        "uniform int indexes[9];\n"
        "uniform int one_screen_split;\n"
        "uniform int use_delayed_cache;\n";
    // Appends lut_lookup, which tile_lookup calls for each unit. index_of below scans the nine
    // entries and gives 0 for a k outside 0 to 8, so such a cell draws transparent black.
    text += lut_lookup_glsl();
    // Samplers cannot be chosen by a computed index in this shading language: each unit is named.
    text +=
        "int index_of(int k) {\n"
        "    for (int i = 0; i < 9; ++i) {\n"
        "        if (i == k) return indexes[i];\n"
        "    }\n"
        "    return 0;\n"
        "}\n"
        "vec4 tile_sample(int u, vec2 p) {\n";
    // One branch per unit lets a unit number pick its sampler by comparison alone.
    for (int u = 1; u <= kTileUnits; ++u) text += str_format("    if (u == %d) return texture2D(color_map%d, p);\n", u, u);
    text +=
        "    return vec4(0.0);\n"
        "}\n"
        "vec3 tile_lookup(int u, vec3 c) {\n";
    // The same dispatch for the lookup: unit u's sampler holds tile u's table, read with the
    // shared lut_width, lut_height and dimension.
    for (int u = 1; u <= kTileUnits; ++u) {
        text += str_format("    if (u == %d) return lut_lookup(color_map%d, c, lut_width, lut_height, dimension);\n", u, u);
    }
    // In main, floor gives the cell and fract the place in it; mod(cell, 2) is 1 in odd columns or
    // rows, so with wrap_mode_s 1 those are flipped. k counts cells row by row: with 3 columns,
    // cell (1, 2) gives k = 2 * 3 + 1 = 7. In one-screen mode k is 0 for a cell's left half and 1
    // for its right. Unit 1 to 6 draws that tile, -1 the frame unchanged, anything else
    // transparent black.
    text +=
        "    return c;\n"
        "}\n"
        "void main() {\n"
        "    vec2 v = v_tex_coord;\n"
        "    vec2 cell = floor(v);\n"
        "    vec2 local = fract(v);\n"
        "    local.x = mix(local.x, 1.0 - local.x, wrap_mode_s * mod(cell.x, 2.0));\n"
        "    local.y = mix(local.y, 1.0 - local.y, wrap_mode_t * mod(cell.y, 2.0));\n"
        "    int k = one_screen_split == 1 ? int(local.x * 2.0) : int(cell.y * floor(repeat_x) + cell.x);\n"
        "    int u = index_of(k);\n"
        "    vec4 src = texture2D(color_map, local);\n"
        "    if (u >= 1 && u <= 6) {\n"
        "        if (use_delayed_cache == 1) {\n"
        "            gl_FragColor = vec4(tile_sample(u, local).rgb, 1.0);\n"
        "        } else {\n"
        "            gl_FragColor = vec4(mix(src.rgb, tile_lookup(u, src.rgb), strength), 1.0);\n"
        "        }\n"
        "    } else if (u == -1) {\n"
        "        gl_FragColor = vec4(src.rgb, 1.0);\n"
        "    } else {\n"
        "        gl_FragColor = vec4(0.0);\n"
        "    }\n"
        "}\n";
    return text;
}

// The order matches the Location enum, because init fills _locations by position.
const char* const kLocationNames[] = {"repeat_count_x", "repeat_x",   "repeat_count_y", "wrap_mode_s",
                                      "wrap_mode_t",    "lut_height", "lut_width",      "dimension",
                                      "indexes",        "strength",   "one_screen_split", "use_delayed_cache"};

}  // namespace

SplitMergeFilter* SplitMergeFilter::create(SplitFilter* owner) {
    return create_initialised_filter<SplitMergeFilter>(owner);
}

// Every location stays -1 until init reads it from the program.
SplitMergeFilter::SplitMergeFilter(SplitFilter* owner) : _owner(owner) { std::fill(std::begin(_locations), std::end(_locations), -1); }

SplitMergeFilter::~SplitMergeFilter() {
    // Delayed frames belong to the select stage's ring; only the tables are this stage's.
    for (Tile& tile : _tiles) {
        if (tile.lut) tile.lut->release(true);
    }
}

bool SplitMergeFilter::init() {
    if (!init_with_shader_string(kRepeatVertexShader, tile_fragment_shader())) return false;
    for (int i = 0; i < LOCATION_COUNT; ++i) _locations[i] = _program->get_uniform_location(kLocationNames[i]);
    // Units 1 to 6 are the tiles': always counted as present, bound by this stage itself.
    _input_count = 1 + kTileUnits;
    for (int i = 1; i <= kTileUnits; ++i) set_input_texture_object(nullptr, true, ROTATION_NONE, i);
    return true;
}

void SplitMergeFilter::set_mirror(float s, float t) {
    _mirror[0] = s;
    _mirror[1] = t;
}

void SplitMergeFilter::set_repeat_count(int x, int y) {
    _repeat_count[0] = static_cast<float>(x);
    _repeat_count[1] = static_cast<float>(y);
}

void SplitMergeFilter::set_strength(float value) { _strength = std::min(1.0f, std::max(0.0f, value)); }

void SplitMergeFilter::set_tile_index(int i, int value) {
    if (i >= 0 && i < k_tile_count) _indexes[i] = value;
}

void SplitMergeFilter::set_lut_size(int width, int height) {
    if (width < 1 || height < 1) return;
    // The early return means dimension is recomputed only when a table of a new size arrives; all
    // tiles share the last size set.
    if (static_cast<float>(width) == _lut_width && static_cast<float>(height) == _lut_height) return;
    _lut_width = static_cast<float>(width);
    _lut_height = static_cast<float>(height);
    _dimension = lut_dimension(_lut_width);
}

bool SplitMergeFilter::load_tile_image(const std::string& path, int tile) {
    if (path.empty() || tile < 0 || tile >= k_tile_count) return false;
    // Decoding runs before the lock; only setting the size and handing over the pending image hold
    // the owner's mutex, which the frame also takes.
    auto image = std::make_unique<DecodedRgbaImage>(decode_rgba_image(path));
    if (!image->pixels) return false;
    std::lock_guard<std::recursive_mutex> lock(_owner->state_mutex());
    set_lut_size(image->width, image->height);
    // A second image for the same tile before the next frame replaces the first, which is then
    // freed.
    _tiles[static_cast<size_t>(tile)].pending = std::move(image);
    return true;
}

TextureObject* SplitMergeFilter::_frame_texture(int tile) const {
    const Tile& entry = _tiles[static_cast<size_t>(tile)];
    // The mode picks the source: the ring's borrowed frame in delayed mode, otherwise the owned
    // table.
    return _use_delayed_cache ? entry.delayed : entry.lut;
}

TextureObject* SplitMergeFilter::get_tile_texture(int i) const {
    return i >= 0 && i < k_tile_count ? _frame_texture(i) : nullptr;
}

void SplitMergeFilter::prepare_textures() {
    // Tiles past columns x rows get no delayed frame and keep any pending image; a 2 x 2 grid
    // leaves tiles 4 to 8 untouched.
    const int tiles = std::min(k_tile_count, _owner->get_columns() * _owner->get_rows());
    const bool delayed = _owner->get_use_delayed_cache() != 0;
    for (int i = 0; i < k_tile_count; ++i) {
        Tile& tile = _tiles[static_cast<size_t>(i)];
        // Delayed frames are fetched again each frame because the ring moves on; tile i gets the
        // frame 5 i frames back.
        tile.delayed = delayed && i < tiles ? _owner->get_select_stage()->get_delayed_texture(i) : nullptr;
        // In delayed mode, pending images stay decoded until LUT mode returns.
        if (delayed || i >= tiles || !tile.pending) continue;
        // Each image goes up with its own decoded size, whatever size the tiles share for the lookup.
        upload_rgba_texture(tile.pending->pixels.get(), tile.pending->width, tile.pending->height, tile.lut);
        tile.pending.reset();
    }
    Filter::prepare_textures();
}

// A tile with no texture gets index -1, so the shader draws the plain frame there. Otherwise its
// texture goes to `unit` and the sampler named for that unit points at it.
void SplitMergeFilter::_bind_tile(int tile, int unit) {
    TextureObject* texture = _frame_texture(tile);
    if (!texture) {
        _indexes[tile] = -1;
        return;
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture->get_texture());
    _program->set_uniform_value(str_format("color_map%d", unit), unit);
    _indexes[tile] = unit;
}

// The indexes change between passes, so they are sent before each draw; after draw the pass count
// is 1 or 2.
void SplitMergeFilter::_draw_pass() {
    glUniform1iv(_locations[INDEXES], k_tile_count, _indexes);
    Filter::draw();
    ++_last_pass_count;
}

void SplitMergeFilter::draw() {
    // The column count goes out under two names: the vertex shader scales by repeat_count_x, and
    // the fragment shader uses repeat_x as the row stride of k.
    glUniform1f(_locations[REPEAT_COUNT_X], _repeat_count[0]);
    glUniform1f(_locations[REPEAT_X], _repeat_count[0]);
    glUniform1f(_locations[REPEAT_COUNT_Y], _repeat_count[1]);
    glUniform1f(_locations[WRAP_S], _mirror[0]);
    glUniform1f(_locations[WRAP_T], _mirror[1]);
    glUniform1f(_locations[LUT_HEIGHT], _lut_height);
    glUniform1f(_locations[LUT_WIDTH], _lut_width);
    glUniform1f(_locations[DIMENSION], _dimension);
    glUniform1f(_locations[STRENGTH], _strength);
    glUniform1i(_locations[ONE_SCREEN_SPLIT], _one_screen_split);
    glUniform1i(_locations[USE_DELAYED_CACHE], _use_delayed_cache);
    _last_pass_count = 0;
    // A 3 x 3 grid gives 9 > 6 and takes two passes; 2 x 3 = 6 fits in one.
    if (_repeat_count[0] * _repeat_count[1] > kTileUnits) {
        // Tiles with index 0 draw transparent black, so with blending each pass keeps the other's.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // First pass: tiles 0 to 5 go on units 1 to 6, while tiles 6 to 8 keep index 0 and stay
        // transparent.
        std::fill(std::begin(_indexes), std::end(_indexes), 0);
        for (int tile = 0; tile < kTileUnits; ++tile) _bind_tile(tile, tile + 1);
        _draw_pass();
        // Second pass: tiles 6 to 8 reuse units 1 to 3, and tiles 0 to 5 now read 0, so blending
        // leaves the first pass's pixels there.
        std::fill(std::begin(_indexes), std::end(_indexes), 0);
        for (int tile = kTileUnits; tile < k_tile_count; ++tile) _bind_tile(tile, tile - kTileUnits + 1);
        _draw_pass();
        glDisable(GL_BLEND);
    } else {
        // At most six tiles are drawn: the rest have no sampler and are never reached.
        std::fill(std::begin(_indexes), std::end(_indexes), -1);
        for (int tile = 0; tile < kTileUnits; ++tile) _bind_tile(tile, tile + 1);
        _draw_pass();
    }
    // Leaves unit 0 active so that binds which follow go to the frame's unit again.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace ae

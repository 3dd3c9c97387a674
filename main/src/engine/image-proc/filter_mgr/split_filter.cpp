#include "engine/image-proc/filter_mgr/split_filter.h"

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/filter_mgr/split_merge_filter.h"
#include "engine/image-proc/filter_mgr/split_select_filter.h"
#include "engine/image-proc/texture/graded_texture_load.h"
#include "engine/log/str_format.h"

namespace ae {

namespace {

struct SplitLayout {
    float scale_x, scale_y, offset_x, offset_y;
    int columns, rows;
    int mirror_s, mirror_t;
    bool delayed;
};

// Every region has the aspect of one tile, so the repeated image is not distorted. Type 9 is not a
// layout (see set_split_type).
const SplitLayout kLayouts[21] = {
    {},
    {1, 2, 0, 4, 1, 2, 0, 0, false},    // 1: middle half of the height
    {1, 3, 0, 3, 1, 3, 0, 0, false},    // 2: middle third
    {1, 1, 0, 0, 2, 2, 0, 0, false},    // 3: whole frame
    {1, 1.5f, 0, 6, 2, 3, 0, 0, false}, // 4: middle two thirds
    {1, 2, 0, 0, 1, 2, 0, 1, false},    // 5: lower half, mirrored vertically
    {1, 1, 0, 0, 3, 3, 0, 0, false},    // 6
    {2, 1, 0, 0, 2, 1, 1, 0, false},    // 7: left half, mirrored horizontally
    {2, 2, 0, 0, 2, 2, 1, 1, false},    // 8: lower left quarter, kaleidoscope
    {},                                 // 9
    {1, 3, 0, 3, 1, 3, 0, 0, false},    // 10 as 2
    {1, 1, 0, 0, 3, 3, 0, 0, false},    // 11 as 6
    {1, 1.5f, 0, 6, 2, 3, 0, 0, false}, // 12 as 4
    {1, 2, 0, 4, 1, 2, 0, 0, true},     // 13 to 20: delayed tiles
    {1, 3, 0, 3, 1, 3, 0, 0, true},
    {1, 1, 0, 0, 2, 2, 0, 0, true},
    {1, 1.5f, 0, 6, 2, 3, 0, 0, true},
    {1, 1, 0, 0, 3, 3, 0, 0, true},
    {1, 2, 0, 2, 1, 2, 0, 1, true},     // 18: upper half, mirrored vertically
    {2, 1, 0, 0, 2, 1, 1, 0, true},
    {2, 2, 0, 0, 2, 2, 1, 1, true},
};

const char* const kTileOrdinals[SplitMergeFilter::k_tile_count] = {"first",  "second",  "third",  "fourth", "fifth",
                                                                   "sixth",  "seventh", "eighth", "ninth"};

}  // namespace

SplitFilter* SplitFilter::create() { return create_initialised_filter<SplitFilter>(); }

SplitFilter::SplitFilter()
    : _lut_quality(AREngineConfigs::get_instance()->get_config_int(CFG_FILTER_LUT_QUALITY)) {}

SplitFilter::~SplitFilter() {
    if (_select) _select->release();
    if (_merge) _merge->release();
}

bool SplitFilter::init() {
    FilterGroup::init();
    _select = SplitSelectFilter::create(1);
    _merge = SplitMergeFilter::create(this);
    // Without both stages there is nothing to draw the effect with.
    if (!_select || !_merge) return false;
    _select->add_target(_merge, 0);
    add_filter(_select);
    register_property("intensity", 0.5f, "intensity of lut filter", [this](float& value) { set_intensity(value); });
    register_property("split_type", 0, "split type", [this](int& type) { set_split_type(type); });
    for (int tile = 0; tile < SplitMergeFilter::k_tile_count; ++tile) {
        register_property(str_format("res_path_tile%d", tile + 1), std::string(),
                          str_format("split %s image texture", kTileOrdinals[tile]),
                          [this, tile](std::string& path) { set_tile_image_path(path, tile); });
    }
    set_is_enable(1);
    return true;
}

void SplitFilter::update(long long pts) {
    std::lock_guard<std::recursive_mutex> lock(_state_mutex);
    FilterGroup::update(pts);
}

void SplitFilter::set_split_type(int type) {
    if (type < 1 || type > 20) return;
    std::lock_guard<std::recursive_mutex> lock(_state_mutex);
    _split_type = type;
    if (type == 9) {
        _merge->set_one_screen_split(1);
        return;
    }
    const SplitLayout& layout = kLayouts[type];
    _select->set_region(layout.scale_x, layout.scale_y, layout.offset_x, layout.offset_y);
    _merge->set_mirror(static_cast<float>(layout.mirror_s), static_cast<float>(layout.mirror_t));
    if (layout.delayed) set_use_delayed_cache(1);
    set_grid(layout.columns, layout.rows);
}

void SplitFilter::set_grid(int columns, int rows) {
    std::lock_guard<std::recursive_mutex> lock(_state_mutex);
    _columns = columns;
    _rows = rows;
    _resize_ring_if_delayed();
    // Frames kept at the old tile size would carry the old layout's size on to the merge stage.
    _select->set_need_change_tex_size();
    _select->set_texture_scale(1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows));
    _merge->set_repeat_count(columns, rows);
    _merge->set_texture_scale(static_cast<float>(columns), static_cast<float>(rows));
}

void SplitFilter::_resize_ring_if_delayed() {
    // Tile i shows the frame 5 i frames back, so the last tile needs 5 (tiles - 1) older frames.
    if (_use_delayed_cache) _select->resize_cache_count(5 * _columns * _rows - 4);
}

void SplitFilter::set_tile_image_path(const std::string& path, int tile) {
    if (path.empty()) return;
    _merge->load_tile_image(graded_image_path(path, _lut_quality), tile);
}

void SplitFilter::set_intensity(float value) {
    std::lock_guard<std::recursive_mutex> lock(_state_mutex);
    _merge->set_strength(value);
}

void SplitFilter::set_mirror_and_region(int mirror_s, int mirror_t, float scale_x, float scale_y, float offset_x,
                                        float offset_y) {
    std::lock_guard<std::recursive_mutex> lock(_state_mutex);
    _merge->set_mirror(static_cast<float>(mirror_s), static_cast<float>(mirror_t));
    _select->set_region(scale_x, scale_y, offset_x, offset_y);
}

void SplitFilter::set_one_screen_split(int value) {
    std::lock_guard<std::recursive_mutex> lock(_state_mutex);
    _merge->set_one_screen_split(value);
}

void SplitFilter::set_use_delayed_cache(int value) {
    std::lock_guard<std::recursive_mutex> lock(_state_mutex);
    _use_delayed_cache = value;
    _merge->set_use_delayed_cache(value);
}

}  // namespace ae

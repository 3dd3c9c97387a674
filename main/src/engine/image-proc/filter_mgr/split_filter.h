// The split-screen effect: the frame, or a region of it, repeated in a grid of up to 3 x 3 tiles,
// mirrored in alternate tiles where the layout asks, each tile coloured by its own lookup table or
// showing the frame as it was some frames earlier. A select stage cuts the region at tile size
// into a ring of recent frames; a merge stage tiles it over the whole output. One integer, the
// split type, picks one of twenty layouts.
#pragma once

#include <mutex>
#include <string>

#include "engine/image-proc/filter_mgr/filter_group.h"

namespace ae {

class SplitMergeFilter;
class SplitSelectFilter;

class SplitFilter : public FilterGroup {
public:
    // Null when allocation fails or a stage cannot be made.
    static SplitFilter* create();
    SplitFilter();
    ~SplitFilter() override;

    bool init() override;
    // The stages read the layout and the tiles while drawing; sets from other threads wait.
    void update(long long pts) override;

    // 1 to 20; any other type changes nothing. Type 9 only turns on the one-screen split (each
    // tile's left half by table 1, right half by table 2); types 13 to 20 turn on delayed tiles,
    // which no type turns off again.
    void set_split_type(int type);
    // The graded copy of `path` becomes tile `tile`'s table at the next frame.
    void set_tile_image_path(const std::string& path, int tile);
    void set_grid(int columns, int rows);
    // Clamped to [0, 1].
    void set_intensity(float value);
    void set_mirror_and_region(int mirror_s, int mirror_t, float scale_x, float scale_y, float offset_x,
                               float offset_y);
    void set_one_screen_split(int value);
    void set_use_delayed_cache(int value);

    int get_split_type() const { return _split_type; }
    int get_columns() const { return _columns; }
    int get_rows() const { return _rows; }
    int get_use_delayed_cache() const { return _use_delayed_cache; }
    SplitSelectFilter* get_select_stage() const { return _select; }
    SplitMergeFilter* get_merge_stage() const { return _merge; }
    std::recursive_mutex& state_mutex() { return _state_mutex; }

private:
    void _resize_ring_if_delayed();

    int _split_type = 0;
    int _columns = 1;
    int _rows = 1;
    int _use_delayed_cache = 0;
    // Read once: the device grade does not change while a case runs.
    int _lut_quality;
    SplitSelectFilter* _select = nullptr;
    SplitMergeFilter* _merge = nullptr;
    std::recursive_mutex _state_mutex;
};

}  // namespace ae

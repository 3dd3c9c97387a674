// Box blur: one pass along one axis, and a group of a horizontal then a vertical pass that
// averages a (winsize + 1) x (winsize + 1) box at a cost of 2 x (winsize + 1) reads per pixel.
#pragma once

#include "engine/image-proc/filter_mgr/filter_group.h"

namespace ae {

class MeanBlurMonoFilter : public Filter {
public:
    static constexpr int kHorizontal = 0;
    static constexpr int kVertical = 1;
    // The most samples a pass takes; a larger box is drawn with this many.
    static constexpr int kMaxWinsize = 32;

    static MeanBlurMonoFilter* create(int direction);

    bool init();
    // Averages winsize + 1 samples centred on the pixel.
    void set_winsize(int value) { _winsize = value; }
    int get_winsize() const { return _winsize; }

    void draw() override;

    explicit MeanBlurMonoFilter(int direction) : _direction(direction) {}
    ~MeanBlurMonoFilter() override = default;

private:
    int _direction;
    int _winsize = 1;
    int _winsize_location = -1;
    int _texel_width_location = -1;
    int _texel_height_location = -1;
};

class MeanBlurFilter : public FilterGroup {
public:
    static MeanBlurFilter* create(int box_size);

    bool init() override;
    // Below 2 gives 1 (two samples per axis).
    void set_box_size(int value);
    MeanBlurMonoFilter* get_horizontal_pass() const { return _horizontal; }
    MeanBlurMonoFilter* get_vertical_pass() const { return _vertical; }

    explicit MeanBlurFilter(int box_size) : _box_size(box_size) {}
    ~MeanBlurFilter() override;

private:
    MeanBlurMonoFilter* _horizontal = nullptr;
    MeanBlurMonoFilter* _vertical = nullptr;
    int _box_size;
};

}  // namespace ae

// A read-back request fed by a filter: pushes the texture through up to two conversion filters
// whose chain ends in an inner PixelReadTarget, which reads the pixels and reports them.
#pragma once

#include <atomic>
#include <string>

#include "engine/filter_framework/pixel_read_target.h"
#include "engine/gl_objects/pixel_info.h"

namespace ae {

class Filter;

class BasePixelReader : public Target {
public:
    BasePixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback);
    ~BasePixelReader() override;

    void update(long long pts) override;

    PixelInfo::Attributes* get_pixel_attributes() const { return _pixel_attributes; }
    int get_pixel_width() const { return _width; }
    int get_pixel_height() const { return _height; }
    // Any thread; the next frame reads it.
    void set_pixel_reader_rotation(RotationMode rotation);
    RotationMode get_pixel_reader_rotation() const { return static_cast<RotationMode>(_rotation.load()); }
    bool is_current_frame_consumed() const { return _frame_consumed; }

    // The creator wires the chain: the reader feeds `_input_filter` (or, without one,
    // `_convert_filter`), and the last stage feeds get_read_target(). The reader keeps one
    // reference on each filter it is given.
    void set_input_filter(Filter* filter);
    void set_convert_filter(Filter* filter);
    Filter* get_input_filter() const { return _input_filter; }
    Filter* get_convert_filter() const { return _convert_filter; }
    PixelReadTarget* get_read_target() const { return _read_target; }
    const std::string& get_name() const { return _name; }
    int get_pixel_tag() const { return _pixel_tag; }
    void set_pixel_tag(int tag) { _pixel_tag = tag; }

private:
    PixelInfo::Attributes* _pixel_attributes;
    // Apart from the attributes: the platform turns readers while the render thread reads frames.
    std::atomic<int> _rotation;
    Filter* _input_filter = nullptr;
    Filter* _convert_filter = nullptr;
    PixelReadTarget* _read_target;
    bool _frame_consumed = false;
    std::string _name;
    int _pixel_tag = 0;
};

}  // namespace ae

/*
 * Wires a read-back request. The constructor takes the size, the rotation and the name from the
 * PixelInfo and makes the inner PixelReadTarget. update hands the first input texture to the first
 * filter of the chain and runs it, then notifies this reader's own targets and records whether the
 * read target consumed the frame. Filters are counted through hold, and the destructor gives every
 * reference back.
 */
#include "engine/filter_framework/base_pixel_reader.h"

#include "engine/filter_framework/filter.h"

namespace ae {

namespace {

// Retains the new filter before releasing the old one, so handing in the filter already held never
// lets its count reach zero in between.
void hold(Filter*& slot, Filter* filter) {
    if (filter) filter->retain();
    if (slot) slot->release();
    slot = filter;
}

}  // namespace

BasePixelReader::BasePixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback)
    : Target(1),
      _pixel_attributes(static_cast<PixelInfo::Attributes*>(info->get_attributes())),
      _rotation(_pixel_attributes ? _pixel_attributes->rotation_mode : 0),
      _read_target(new PixelReadTarget(info, callback, false)),
      _name(info->get_name()) {
    // Width and height come straight from the PixelInfo, not from the attributes, so a reader
    // without attributes still has a size.
    _width = info->_width;
    _height = info->_height;
}

BasePixelReader::~BasePixelReader() {
    hold(_input_filter, nullptr);
    hold(_convert_filter, nullptr);
    // Owned outright, yet other sources may still reference it through their target maps.
    _read_target->release();
    _read_target = nullptr;
}

void BasePixelReader::set_input_filter(Filter* filter) { hold(_input_filter, filter); }

void BasePixelReader::set_convert_filter(Filter* filter) { hold(_convert_filter, filter); }

void BasePixelReader::set_pixel_reader_rotation(RotationMode rotation) {
    _rotation.store(rotation);
}

// Only the first entry of the input map is used; with no input nothing runs and _frame_consumed
// keeps the value of the last frame.
void BasePixelReader::update(long long pts) {
    if (_input_textures.empty()) return;
    TextureObject* texture = _input_textures.begin()->second.texture;
    _frame_consumed = false;
    const RotationMode rotation = get_pixel_reader_rotation();
    // Without an input filter, the convert filter starts the chain.
    Filter* first = _input_filter ? _input_filter : _convert_filter;
    if (first) {
        first->set_input_texture_object(texture, rotation, 0);
        first->update(pts);
    }
    un_prepare();
    notify_updated();
    // Cleared before the chain runs and taken from the read target only after the targets have
    // been notified.
    _frame_consumed = _read_target->is_current_frame_consumed();
}

}  // namespace ae

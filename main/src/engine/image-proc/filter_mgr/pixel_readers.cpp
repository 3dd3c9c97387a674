#include "engine/image-proc/filter_mgr/pixel_readers.h"

#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/image-proc/filter_mgr/color_trans/four_channel_filter.h"
#include "engine/image-proc/filter_mgr/color_trans/rgb2yuv_filter.h"
#include "engine/image-proc/filter_mgr/color_trans/three_channel_filter.h"
#include "engine/image-proc/filter_mgr/oes_filter.h"
#include "engine/image-proc/filter_mgr/tex2d_filter.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Wires copy stage -> `convert` -> read target and hands both stages to the reader. Without a
// packing stage the reader delivers nothing; without a copy stage the packing stage takes the
// frame itself at the requested size.
void build_chain(BasePixelReader* reader, PixelInfo* info, Filter* convert) {
    Filter* copy = info->get_texture_type() != 0 ? static_cast<Filter*>(Tex2DFilter::create())
                                                 : static_cast<Filter*>(OESFilter::create(OESFilter::MODE_EXTERNAL));
    reader->set_input_filter(copy);
    if (copy) copy->release();
    if (!convert) return;
    reader->set_convert_filter(convert);
    convert->release();
    Filter* sized = copy ? copy : convert;
    if (copy) copy->add_target(convert);
    sized->get_property_helper()->set_property("output_width", info->_width);
    sized->get_property_helper()->set_property("output_height", info->_height);
    convert->add_target(reader->get_read_target());
}

// The packed texture is read whole into the request's buffer, so it must hold exactly the
// buffer's bytes: a YUV texel row carries four pixels and the chroma planes halve the height.
bool size_fits(int format, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const bool packed = format == 2 || format == 8 || (format >= 3 && format <= 6);
    if (packed && width % 4 != 0) return false;
    if ((format == 3 || format == 4) && height % 2 != 0) return false;
    if ((format == 5 || format == 6) && height % 4 != 0) return false;
    return true;
}

}  // namespace

FourChannelPixelReader::FourChannelPixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback)
    : BasePixelReader(info, callback) {
    const int format = info->get_pixel_format();
    build_chain(this, info, format == 0 || format == 1 ? FourChannelFilter::create(format) : nullptr);
}

ThreeChannelPixelReader::ThreeChannelPixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback)
    : BasePixelReader(info, callback) {
    const int format = info->get_pixel_format();
    Filter* convert = nullptr;
    if (format == 2) convert = ThreeChannelFilter::create(ThreeChannelFilter::THREE_CHANNEL_BGR);
    if (format == 8) convert = ThreeChannelFilter::create(ThreeChannelFilter::THREE_CHANNEL_RGB);
    build_chain(this, info, convert);
}

YUVPixelReader::YUVPixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback)
    : BasePixelReader(info, callback) {
    const int format = info->get_pixel_format();
    build_chain(this, info, format >= 3 && format <= 6 ? Rgb2YuvFilter::create(format - 3) : nullptr);
}

BasePixelReader* make_pixel_reader(PixelInfo* info, OnPixelReadFinishCallback* callback) {
    if (!info) return nullptr;
    const int format = info->get_pixel_format();
    const bool known = (format >= 0 && format <= 6) || format == 8;
    if (!known) return nullptr;
    if (!size_fits(format, info->_width, info->_height)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "pixel reader refused: %dx%d does not pack whole in format %d\n",
               info->_width, info->_height, format);
        return nullptr;
    }
    if (format == 0 || format == 1) return new FourChannelPixelReader(info, callback);
    if (format == 2 || format == 8) return new ThreeChannelPixelReader(info, callback);
    return new YUVPixelReader(info, callback);
}

}  // namespace ae

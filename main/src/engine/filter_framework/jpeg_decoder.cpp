#include "engine/filter_framework/jpeg_decoder.h"

// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>

#include <jpeglib.h>

#include "engine/log/log.h"

namespace ae {

namespace {

// Largest image taken: beyond it the output alone would pass 256 MiB.
constexpr unsigned long long k_max_pixels = 1ull << 26;
constexpr unsigned k_max_side = 16384;
// The decoder's own working memory; a progressive stream keeps every coefficient.
constexpr long k_max_decoder_memory = 512L << 20;
// A progressive stream may repeat scans without end; real files have a few dozen.
constexpr int k_max_scans = 256;

// The decoder reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decode call's recovery point, which then destroys the decoder.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->recovery, 1);
}

// Warnings (a stream cut short, extra bytes) would go to stderr; the decode goes on with grey.
void on_message(j_common_ptr) {}

void on_progress(j_common_ptr cinfo) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decoder->input_scan_number > k_max_scans) {
        auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", k_max_scans);
        std::longjmp(errors->recovery, 1);
    }
}

J_COLOR_SPACE output_space(int channels) {
    switch (channels) {
        case 1:
        case 2:
            return JCS_GRAYSCALE;
        case 4:
            return JCS_EXT_RGBA;
        default:
            return JCS_RGB;
    }
}

// Grey rows decoded into the first half of each pixel pair become grey and opaque alpha, last
// pixel first so nothing is overwritten before it is read.
void spread_grey_alpha(unsigned char* row, unsigned width) {
    for (unsigned x = width; x-- > 0;) {
        row[2 * x] = row[x];
        row[2 * x + 1] = 255;
    }
}

struct Decoded {
    unsigned char* pixels = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    int stored_channels = 0;
};

// Everything between the recovery point and its jump is plain data: the jump skips no destructor.
bool run_decoder(const unsigned char* data, size_t size, int channels_wanted, bool header_only, Decoded* out,
                 char* message) {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    unsigned char* volatile pixels = nullptr;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    errors.base.output_message = on_message;
    errors.message[0] = '\0';
    if (setjmp(errors.recovery)) {
        std::free(pixels);
        jpeg_destroy_decompress(&cinfo);
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = k_max_decoder_memory;
    progress.progress_monitor = on_progress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (!grey && cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB) {
        std::snprintf(errors.message, sizeof errors.message, "colour space %d is not read",
                      static_cast<int>(cinfo.jpeg_color_space));
        std::longjmp(errors.recovery, 1);
    }
    if (cinfo.image_width > k_max_side || cinfo.image_height > k_max_side ||
        static_cast<unsigned long long>(cinfo.image_width) * cinfo.image_height > k_max_pixels) {
        std::snprintf(errors.message, sizeof errors.message, "%u x %u is too large", cinfo.image_width,
                      cinfo.image_height);
        std::longjmp(errors.recovery, 1);
    }
    out->width = cinfo.image_width;
    out->height = cinfo.image_height;
    out->stored_channels = grey ? 1 : 3;
    if (header_only) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    const int channels = channels_wanted ? channels_wanted : out->stored_channels;
    cinfo.out_color_space = output_space(channels);
    jpeg_start_decompress(&cinfo);
    const size_t row_bytes = static_cast<size_t>(cinfo.output_width) * channels;
    pixels = static_cast<unsigned char*>(std::malloc(row_bytes * cinfo.output_height));
    if (!pixels) {
        std::snprintf(errors.message, sizeof errors.message, "no memory for the pixels");
        std::longjmp(errors.recovery, 1);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* row = pixels + row_bytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (channels == 2) spread_grey_alpha(row, cinfo.output_width);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out->pixels = pixels;
    return true;
}

}  // namespace

bool is_jpeg(const unsigned char* data, size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool jpeg_info(const unsigned char* data, size_t size, int* width, int* height, int* channels) {
    Decoded decoded;
    char message[JMSG_LENGTH_MAX];
    if (!is_jpeg(data, size) || !run_decoder(data, size, 0, true, &decoded, message)) return false;
    *width = static_cast<int>(decoded.width);
    *height = static_cast<int>(decoded.height);
    *channels = decoded.stored_channels;
    return true;
}

unsigned char* decode_jpeg(const unsigned char* data, size_t size, int* width, int* height, int* channels,
                           int channels_wanted) {
    if (!is_jpeg(data, size) || channels_wanted < 0 || channels_wanted > 4) return nullptr;
    Decoded decoded;
    char message[JMSG_LENGTH_MAX];
    if (!run_decoder(data, size, channels_wanted, false, &decoded, message)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "JPEG of %zu bytes not decoded: %s\n", size, message);
        return nullptr;
    }
    *width = static_cast<int>(decoded.width);
    *height = static_cast<int>(decoded.height);
    *channels = decoded.stored_channels;
    return decoded.pixels;
}

}  // namespace ae

/*
 * Deep-copies algorithm records so the engine can keep them after the producer's buffers are gone,
 * and frees those copies again. copy_handle_data copies the plain fields one by one, then copies
 * each owned buffer (image, result floats, textures), sizing the image through algo_image_size. It
 * then registers the record with AlgoHandleRegistry. release_handle_copy removes the record from
 * that registry before freeing each owned buffer and the record itself, so it must only be given
 * records made by copy_handle_data.
 */
#include "engine/base/data/vtar_handle_copy_helper.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/data/algo_handle_registry.h"
#include "engine/log/log.h"

namespace ae {
namespace {

// A copy of `size` bytes; null for no bytes, and null (logged) when they cannot be allocated.
void* copy_bytes(const void* source, size_t size) {
    // Zero bytes give null without allocating, so a zero-sized image or a result_length of 0
    // leaves the copy's pointer null.
    if (!size) return nullptr;
    void* copy = std::malloc(size);
    if (!copy) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "copy_handle_data malloc failed\n");
        return nullptr;
    }
    std::memcpy(copy, source, size);
    return copy;
}

AlgoTexture* copy_texture(const AlgoTexture& source) {
    // The texture record is created before its size is checked, so a texture whose format makes
    // the size 0 is still copied, but with null pixels.
    auto* copy = new AlgoTexture{nullptr, source.width, source.height, source.format};
    const size_t size = algo_image_size(source.width, source.height, source.format);
    if (!size) return copy;
    // calloc zero-fills, so a source texture without pixels still gets a zeroed buffer of the full
    // size.
    copy->pixels = static_cast<uint8_t*>(std::calloc(size, 1));
    // A failed allocation keeps the texture in the copy, with null pixels.
    if (!copy->pixels) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "copy_handle_data malloc failed\n");
    } else if (source.pixels) {
        std::memcpy(copy->pixels, source.pixels, size);
    }
    return copy;
}

// The pointer-to-member names the element's buffer field, so one loop frees any list whose
// elements own a single malloc'd buffer. Null elements are skipped, and the list is left empty.
template <typename T>
void release_elements(std::vector<T*>& list, void* T::*data) {
    for (T* element : list) {
        if (!element) continue;
        std::free(element->*data);
        delete element;
    }
    list.clear();
}

}  // namespace

size_t algo_image_size(int width, int height, int format) {
    // Negative format values and non-positive sizes count as 0 bytes.
    if (width <= 0 || height <= 0 || format < 0) return 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // One byte per pixel for formats 0 and 1; 640 by 480 gives 307200.
    if (format == 0 || format == 1) return pixels;
    // Format 3 is half a byte per pixel: 640 by 480 gives 153600.
    if (format == 3) return pixels / 2;
    // Every other non-negative format, 2 included, counts four bytes per pixel: 640 by 480 gives
    // 1228800.
    return pixels * 4;
}

// `source` must not be null, since it is read at once. float_handles and extra_buffers are not
// copied, so the copy starts with those lists empty.
AlgoHandle* copy_handle_data(const AlgoHandle* source) {
    auto* copy = new AlgoHandle{};
    copy->type = source->type;
    copy->face_result = source->face_result;
    copy->time_stamp = source->time_stamp;
    // The plain fields from format to the copied word at 56, the image description and the two
    // copied words at 96 and 100 are taken as they are.
    copy->format = source->format;
    copy->width = source->width;
    copy->height = source->height;
    copy->is_front = source->is_front;
    copy->orientation = source->orientation;
    copy->copied_36 = source->copied_36;
    copy->enable_sync = source->enable_sync;
    copy->data_size = source->data_size;
    copy->width_stride = source->width_stride;
    copy->flip = source->flip;
    copy->copied_56 = source->copied_56;
    // Marks the record as one the engine made.
    copy->is_engine_copy = 1;
    copy->image_width = source->image_width;
    copy->image_height = source->image_height;
    copy->image_format = source->image_format;
    copy->copied_96 = source->copied_96;
    copy->copied_100 = source->copied_100;

    if (source->image) {
        // The image size comes from the image fields, not from width, height or format. A size of
        // 0 leaves the copy's image null even when the source has one.
        const size_t size = algo_image_size(source->image_width, source->image_height, source->image_format);
        copy->image = static_cast<uint8_t*>(copy_bytes(source->image, size));
    }
    if (source->result) {
        copy->result_length = source->result_length;
        // A negative length copies nothing. A length of 6 copies 24 bytes.
        const size_t count = source->result_length > 0 ? static_cast<size_t>(source->result_length) : 0;
        copy->result = static_cast<float*>(copy_bytes(source->result, count * sizeof(float)));
    }
    for (const AlgoTexture* texture : source->textures) {
        // Null and zero-sized textures are dropped, so the copy can hold fewer textures than the
        // source.
        if (texture && texture->width > 0 && texture->height > 0) copy->textures.push_back(copy_texture(*texture));
    }
    // The record is listed only after all its buffers are copied.
    AlgoHandleRegistry::instance().add(copy);
    return copy;
}

void release_handle_copy(AlgoHandle* copy) {
    if (!copy) return;
    // The record leaves the registry before any of its memory is freed.
    AlgoHandleRegistry::instance().remove(copy);
    std::free(copy->library_buffer);
    std::free(copy->image);
    std::free(copy->result);
    for (AlgoTexture* texture : copy->textures) {
        if (!texture) continue;
        std::free(texture->pixels);
        delete texture;
    }
    release_elements(copy->float_handles, &AlgoBuffer::data);
    release_elements(copy->extra_buffers, &AlgoBuffer::data);
    delete copy;
}

}  // namespace ae

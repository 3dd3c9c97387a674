/*
 * Keeps the set of algorithm-record addresses the engine may dereference, and mirrors each one
 * into the filter framework's HandleRegistry. add inserts a record and issues its image view,
 * textures and float handles. remove erases it and revokes the same addresses. resolve checks a
 * number, or its decimal text, against the set before handing back a pointer. The static_asserts
 * pin the record's layout to the framework's views, so the reinterpret_casts in issue_parts read
 * the right fields. One mutex guards the set, and issuing and revoking happen under it, so the set
 * and HandleRegistry change together.
 */
#include "engine/base/data/algo_handle_registry.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include "engine/filter_framework/handle_registry.h"
#include "engine/log/log.h"

namespace ae {
namespace {

// Scripts receive these parts as handle texts (ARDataHandler::algo_handle_to_map_data) and give
// them to the filters' property setters, which read them as the filter framework's record views.
static_assert(offsetof(AlgoHandle, image_width) == offsetof(ImageHandle, width) &&
              offsetof(AlgoHandle, image_height) == offsetof(ImageHandle, height) &&
              offsetof(AlgoHandle, image_format) == offsetof(ImageHandle, format) &&
              offsetof(AlgoHandle, image) == offsetof(ImageHandle, pixels) && sizeof(ImageHandle) <= sizeof(AlgoHandle));
static_assert(offsetof(AlgoTexture, pixels) == offsetof(ImageRecord, pixels) &&
              offsetof(AlgoTexture, width) == offsetof(ImageRecord, width) &&
              offsetof(AlgoTexture, height) == offsetof(ImageRecord, height) &&
              offsetof(AlgoTexture, format) == offsetof(ImageRecord, format) && sizeof(AlgoTexture) == sizeof(ImageRecord));
static_assert(offsetof(AlgoBuffer, data) == offsetof(FloatArrayHandle, data) &&
              offsetof(AlgoBuffer, count) == offsetof(FloatArrayHandle, count) &&
              sizeof(AlgoBuffer) == sizeof(FloatArrayHandle));

// The record itself is issued as an ImageHandle view, so its image fields are reached through the
// record's own address. Null texture and buffer pointers are skipped.
void issue_parts(const AlgoHandle& handle) {
    HandleRegistry::issue(reinterpret_cast<const ImageHandle*>(&handle));
    for (const AlgoTexture* texture : handle.textures) {
        if (texture) HandleRegistry::issue(reinterpret_cast<const ImageRecord*>(texture));
    }
    for (const AlgoBuffer* buffer : handle.float_handles) {
        if (buffer) HandleRegistry::issue(reinterpret_cast<const FloatArrayHandle*>(buffer));
    }
}

// Revokes the record address and every texture and float-handle pointer, mirroring issue_parts.
void revoke_parts(const AlgoHandle& handle) {
    HandleRegistry::revoke(&handle);
    for (const AlgoTexture* texture : handle.textures) HandleRegistry::revoke(texture);
    for (const AlgoBuffer* buffer : handle.float_handles) HandleRegistry::revoke(buffer);
}

}  // namespace

AlgoHandleRegistry& AlgoHandleRegistry::instance() {
    // Never destroyed: copies may be released by other singletons' destructors at exit.
    static AlgoHandleRegistry* registry = new AlgoHandleRegistry();
    return *registry;
}

void AlgoHandleRegistry::add(const AlgoHandle* handle) {
    if (!handle) return;
    std::lock_guard<std::mutex> lock(_mutex);
    // Only the first add of an address issues its parts; adding it again leaves the set and
    // HandleRegistry unchanged.
    if (_known.insert(handle).second) issue_parts(*handle);
}

void AlgoHandleRegistry::remove(const AlgoHandle* handle) {
    std::lock_guard<std::mutex> lock(_mutex);
    // An address that was never added, or was already removed, revokes nothing. revoke_parts reads
    // the record's vectors, so remove has to come before the record is freed.
    if (_known.erase(handle)) revoke_parts(*handle);
}

const AlgoHandle* AlgoHandleRegistry::resolve(int64_t address, const char* caller) const {
    // The cast alone does not read memory; the pointer is only returned after the set confirms it.
    const auto* handle = reinterpret_cast<const AlgoHandle*>(static_cast<intptr_t>(address));
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The address > 0 test refuses 0 and every negative number before any lookup, so -1 is
        // refused.
        if (address > 0 && _known.count(handle)) return handle;
    }
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s: unknown algorithm handle address %lld\n", caller,
           static_cast<long long>(address));
    return nullptr;
}

const AlgoHandle* AlgoHandleRegistry::resolve(const std::string& text, const char* caller) const {
    errno = 0;
    char* end = nullptr;
    // strtoll skips leading whitespace and accepts a sign, so " 42" counts as whole while "42 "
    // does not. "-5" parses, but the positive test in the numeric resolve refuses it. An
    // out-of-range number sets ERANGE and is refused too.
    const long long address = std::strtoll(text.c_str(), &end, 10);
    // Text that is not a whole decimal number names no record; 0 is never registered.
    const bool whole = !text.empty() && end && *end == '\0' && errno == 0;
    return resolve(whole ? static_cast<int64_t>(address) : 0, caller);
}

}  // namespace ae

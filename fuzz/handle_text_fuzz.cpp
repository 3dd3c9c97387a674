// Feeds arbitrary text to the handle registry as scripts hand handles back, with one live record of
// each of two types issued. Besides the sanitizers' reports, the run stops when a text is accepted
// for a record it does not name, for both types at once, or when a number that is no live record's
// address is found: each would let a script make the engine read memory of its choosing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/filter_framework/handle_registry.h"

namespace {

unsigned char _s_pixels[16];
float _s_values[4];
const ae::ImageRecord _s_image{_s_pixels, 2, 2, 0};
const ae::FloatArrayHandle _s_floats{_s_values, 4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string image_text = ae::HandleRegistry::issue(&_s_image);
    static const std::string floats_text = ae::HandleRegistry::issue(&_s_floats);
    const std::string text(reinterpret_cast<const char*>(data), size);

    ae::ImageRecord image{};
    ae::FloatArrayHandle floats{};
    const bool image_read = ae::HandleRegistry::read(text, image);
    const bool floats_read = ae::HandleRegistry::read(text, floats);
    if (image_read && std::memcmp(&image, &_s_image, sizeof image) != 0) std::abort();
    if (floats_read && std::memcmp(&floats, &_s_floats, sizeof floats) != 0) std::abort();
    if (image_read && floats_read) std::abort();
    if (text == image_text && !image_read) std::abort();

    // The same bytes as a number, as the platform passes handles.
    long long address = 0;
    std::memcpy(&address, data, size < sizeof address ? size : sizeof address);
    const ae::ImageRecord* found = ae::HandleRegistry::find<ae::ImageRecord>(address);
    if (found && found != &_s_image) std::abort();
    return 0;
}

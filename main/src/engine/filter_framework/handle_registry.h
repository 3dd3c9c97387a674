// Records that travel through scripts and the platform as handle texts: the decimal text of the
// record's address. A text is only ever turned back into memory through this registry, so a
// number that the engine did not issue, or whose record was revoked, is refused without reading
// anything at that address.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>

namespace ae {

// An image result of the vision library: only these fields are read.
struct ImageHandle {
    unsigned char reserved[72];
    int width;
    int height;
    int format;  // image format code, see PropertyHelper::get_format_from_type
    int padding;
    unsigned char* pixels;
};
static_assert(offsetof(ImageHandle, width) == 72 && offsetof(ImageHandle, pixels) == 88);

// A plain image record of the data layer.
struct ImageRecord {
    unsigned char* pixels;
    int width;
    int height;
    int format;
};

// A run of floats of the data layer.
struct FloatArrayHandle {
    float* data;
    int count;
};

class HandleRegistry {
public:
    // Files the record under its address and returns its handle text. The record must stay alive
    // until `revoke`.
    template <typename Record>
    static std::string issue(const Record* record) {
        return _issue(record, typeid(Record));
    }
    // Forgets the record; its handle text fails from now on.
    static void revoke(const void* record);

    // Copies the record named by `text` into `out`: false, with a log line, when the text is not
    // a decimal number or names no live record of that type; `out` is then untouched.
    template <typename Record>
    static bool read(const std::string& text, Record& out) {
        return _read(text, typeid(Record), &out, sizeof(Record));
    }

private:
    static std::string _issue(const void* record, const std::type_info& type);
    static bool _read(const std::string& text, const std::type_info& type, void* out, size_t size);
};

}  // namespace ae

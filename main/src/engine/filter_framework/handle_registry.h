// Records that travel through scripts and the platform as handles: the record's address, as a
// number (Java) or its decimal text (scripts). A handle is only ever turned back into memory
// through this registry, so a number that the engine did not issue, or whose record was revoked,
// is refused without reading anything at that address.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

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

    // The live record of that type issued at `address`, or null with a log line. The registry
    // does not own records: the caller must know that the record outlives its use.
    template <typename Record>
    static Record* find(long long address) {
        return static_cast<Record*>(_find(address, typeid(Record), false));
    }
    // As find, and revokes the record in the same step, so a handle given back twice is taken once.
    template <typename Record>
    static Record* take(long long address) {
        return static_cast<Record*>(_find(address, typeid(Record), true));
    }
    // Revokes every record of that type and hands them over, for an owner that ends them all.
    template <typename Record>
    static std::vector<Record*> take_all() {
        std::vector<Record*> records;
        for (void* record : _take_all(typeid(Record))) records.push_back(static_cast<Record*>(record));
        return records;
    }

private:
    static std::string _issue(const void* record, const std::type_info& type);
    static bool _read(const std::string& text, const std::type_info& type, void* out, size_t size);
    static void* _find(long long address, const std::type_info& type, bool revoke);
    static std::vector<void*> _take_all(const std::type_info& type);
};

}  // namespace ae

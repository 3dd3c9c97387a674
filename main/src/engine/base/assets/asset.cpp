#include "engine/base/assets/asset.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "engine/base/assets/unix_file.h"
#include "engine/log/log.h"

namespace ae {

namespace {

constexpr const char* k_mode_texts[] = {"rb", "wb", "r+b", "w+b"};

bool ends_with_seq(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot, std::string::npos, ".seq") == 0;
}

// "dir/fire_007.seq" is frame 7 of "dir/fire.seq". The underscore is looked for in the file name
// only, so that one in a folder name is never taken for a frame number; a name without one is
// frame 0 of itself.
void split_frame_path(const std::string& path, std::string& container, int& index) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t underscore = path.rfind('_', dot);
    if (underscore == std::string::npos || underscore < name_start) {
        container = path;
        index = 0;
        return;
    }
    index = std::atoi(path.substr(underscore + 1, dot - underscore - 1).c_str());
    container = path.substr(0, underscore) + path.substr(dot);
}

}  // namespace

Asset::Asset(const std::string& path, int mode) : _path(path), _mode(mode) {}
Asset::Asset(const char* path, int mode) : _path(path ? path : ""), _mode(mode) {}
Asset::~Asset() = default;

void Asset::_drop() {
    _data.reset();
    _size = 0;
    _loaded = false;
}

// Sizes come from files, which may lie or be directories; an allocation that cannot be made
// leaves the asset empty instead of ending the process.
bool Asset::_allocate(int64_t size) {
    if (size < 0 || static_cast<uint64_t>(size) >= std::numeric_limits<int32_t>::max()) return false;
    _data.reset(new (std::nothrow) char[static_cast<size_t>(size) + 1]());
    if (!_data) return false;
    _size = size;
    return true;
}

bool Asset::is_seq_file() const { return ends_with_seq(_path); }

void Asset::read(bool report_missing) {
    _drop();
    if (ends_with_seq(_path)) {
        _read_frame();
    } else {
        _read_file(report_missing);
    }
}

void Asset::_read_file(bool report_missing) {
    const bool known_mode = _mode >= 0 && _mode < static_cast<int>(std::size(k_mode_texts));
    const char* mode_text = known_mode ? k_mode_texts[_mode] : "?";
    // Opening with "wb" or "w+b" would empty the file that was to be read.
    if (_mode != 0 && _mode != 2) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Read %s with mode[%s] fail!\n", _path.c_str(), mode_text);
        return;
    }
    UnixFile file(_path.c_str(), mode_text);
    if (!file.is_open()) {
        if (report_missing) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Can't not find file[%s] with mode[%s] fail!\n", _path.c_str(),
                   mode_text);
        }
        return;
    }
    int64_t size = 0;
    if (file.get_size(size) && _allocate(size) && (size == 0 || file.read(_data.get(), static_cast<size_t>(size), 1))) {
        _loaded = true;
        print_log(LEVEL_INFO, MODULE_DEFAULT, "Read %s with mode[%s] successful!", _path.c_str(), mode_text);
        return;
    }
    _drop();
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Read %s with mode[%s] fail!\n", _path.c_str(), mode_text);
}

void Asset::_read_frame() {
    std::string container;
    int index = 0;
    split_frame_path(_path, container, index);
    if (!_stream || _stream->get_path() != container) {
        _stream = std::make_shared<io::SeqStream>(container);
        _path = container;
    }
    // A missing or foreign container stays unloaded without a word, like a missing optional file.
    if (!_stream->is_open()) return;
    if (!_allocate(static_cast<int64_t>(_stream->get_frame_size())) || _stream->read_frame(index, _data.get()) <= 0) {
        _drop();
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "Read frame %d of %s fail!\n", index, container.c_str());
        return;
    }
    _width = _stream->get_width();
    _height = _stream->get_height();
    _loaded = true;
}

void Asset::set_data(const std::string& data) { set_data(data.data(), static_cast<int>(data.size())); }

void Asset::set_data(const void* data, int size) {
    _drop();
    if (!_allocate(size < 0 ? 0 : size)) return;
    if (size > 0) std::memcpy(_data.get(), data, static_cast<size_t>(size));
    _loaded = true;
}

}  // namespace ae

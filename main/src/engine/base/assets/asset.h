// One file of a case package loaded into memory: a whole file, or one frame of an image sequence.
// A frame is named by a path that does not exist on disk, name_n.seq, meaning frame n of the
// container name.seq; a frame animation sets the next frame's path and reads again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/assets/seq_stream.h"

namespace ae {

class Asset {
public:
    // Mode: 0 "rb", 1 "wb", 2 "r+b", 3 "w+b". Nothing is opened until read().
    Asset(const std::string& path, int mode);
    Asset(const char* path, int mode);
    ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // Drops what was loaded and loads again from the path; check is_loaded() after.
    void read(bool report_missing);
    bool is_loaded() const { return _loaded; }
    // size() bytes followed by a 0, so that text files can be used as C strings.
    const char* get_data() const { return _data.get(); }
    int64_t get_size() const { return _size; }
    // Frame size of the last frame read.
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    std::string get_path() const { return _path; }
    // A frame of an image sequence: its data are decoded RGBA pixels, not a file.
    bool is_seq_file() const;
    // Only the path changes; the next read() uses it.
    void set_path(const std::string& path) { _path = path; }
    void set_data(const std::string& data);
    void set_data(const void* data, int size);

private:
    void _drop();
    bool _allocate(int64_t size);
    void _read_file(bool report_missing);
    void _read_frame();

    std::string _path;
    int64_t _size = 0;
    std::unique_ptr<char[]> _data;
    std::shared_ptr<io::SeqStream> _stream;
    int _mode;
    bool _loaded = false;
    int _width = 0;
    int _height = 0;
};

}  // namespace ae

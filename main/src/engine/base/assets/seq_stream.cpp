/*
 * Ties a SeqFile handle to the object's lifetime: opened in the constructor, closed in the
 * destructor.
 */
#include "engine/base/assets/seq_stream.h"

namespace ae::io {

SeqStream::SeqStream(const std::string& path) : _handle(seq_file_open(path)), _path(path) {}

SeqStream::~SeqStream() { seq_file_close(_handle); }

// A failed open leaves the handle null, so these getters report 0 rather than failing.
uint32_t SeqStream::get_frame_count() const { return _handle ? _handle->header.frame_count : 0; }
int SeqStream::get_width() const { return _handle ? _handle->header.width : 0; }
int SeqStream::get_height() const { return _handle ? _handle->header.height : 0; }
uint64_t SeqStream::get_frame_size() const { return _handle ? _handle->frame_size : 0; }

// With a null handle this returns -1.
int SeqStream::read_frame(int index, void* output) { return seq_file_read_frame(_handle, index, output); }

}  // namespace ae::io

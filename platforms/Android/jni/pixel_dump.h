// Debug dumps of read-back frames: while switched on, every 200th read-back is written as raw
// bytes to <folder>/dump_img_<count>, so a developer can look at what the algorithms were given.
#pragma once

#include <string>

namespace ae {

// The folder the dumps go to; "/sdcard/img/" until set. Any thread.
void set_pixel_dump_folder(const std::string& folder);
std::string get_pixel_dump_folder();

// Makes the folder and each missing parent (mode 0775); false when a part exists but is no
// folder or cannot be made.
bool make_dump_folders(const std::string& path);

// Counts one read-back while dumping is on and writes the bytes at every 200th. Render thread.
void count_and_dump_pixels(const unsigned char* pixels, int length);

}  // namespace ae

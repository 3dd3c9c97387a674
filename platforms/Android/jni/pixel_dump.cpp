/*
 * Holds the dump folder behind a mutex so any thread can set it. It creates the folder path one
 * level at a time and writes every 200th counted read-back there as a raw file.
 */
#include "pixel_dump.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "egl_backend/ar_renderer_state.h"
#include "engine/log/log.h"

namespace ae {

namespace {

constexpr int kDumpEvery = 200;

std::mutex g_folder_mutex;
std::string g_folder = "/sdcard/img/";

bool make_one_folder(const std::string& path) {
    if (path.empty()) return true;
    if (mkdir(path.c_str(), 0775) == 0) return true;
    struct stat status {};
    // A failed mkdir still counts as success when an existing directory is already there.
    return errno == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void set_pixel_dump_folder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    g_folder = folder;
}

std::string get_pixel_dump_folder() {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    return g_folder;
}

bool make_dump_folders(const std::string& path) {
    // The search starts at 1 to skip the root. For "/sdcard/img/" it makes "/sdcard", then
    // "/sdcard/img", then the whole path.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (!make_one_folder(path.substr(0, slash))) return false;
    }
    return make_one_folder(path);
}

void count_and_dump_pixels(const unsigned char* pixels, int length) {
    if (!_is_dump_algo_pixel) return;
    // The count is pre-incremented, so the first dump happens at the 200th counted read-back.
    if (++_pixel_index % kDumpEvery != 0) return;
    const std::string folder = get_pixel_dump_folder();
    if (!make_dump_folders(folder)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "cannot make the dump folder %s, frame %d not dumped\n",
               folder.c_str(), _pixel_index);
        return;
    }
    const std::string path = folder + "/dump_img_" + std::to_string(_pixel_index);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "cannot write the dump %s\n", path.c_str());
        return;
    }
    std::fwrite(pixels, 1, static_cast<size_t>(length), file);
    std::fclose(file);
}

}  // namespace ae

/*
 * LogCapture swaps in a sink that appends each engine log line under the heap mutex, and its
 * destructor hands the previous sink back; the accessors copy or clear under the same lock, so a
 * test reads a consistent snapshot. TempDir creates a uniquely named folder with mkdtemp and
 * removes it recursively when it dies, and write_file places files inside it.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/log_sink.h"

namespace ae::test {

LogCapture::LogCapture() {
    // The sink holds `this`, so it must stop receiving lines before the capture dies, which the
    // destructor's swap ensures.
    _previous = host::set_log_sink([this](int priority, const std::string& tag, const std::string& text) {
        // Appends are locked so they cannot interleave with lines(), matching() or clear().
        std::lock_guard<std::mutex> lock(*_mutex);
        _lines.push_back({priority, tag, text});
    });
}

LogCapture::~LogCapture() { host::set_log_sink(std::move(_previous)); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(*_mutex);
    // A copy, so the caller's vector does not change as later lines arrive.
    return _lines;
}

std::vector<LogLine> LogCapture::matching(const std::string& needle) const {
    std::lock_guard<std::mutex> lock(*_mutex);
    std::vector<LogLine> found;
    for (const auto& line : _lines) {
        if (line.text.find(needle) != std::string::npos) found.push_back(line);
    }
    return found;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(*_mutex);
    _lines.clear();
}

std::string fixtures_dir() {
    // The environment variable, when set, wins over the folder compiled in.
    const char* dir = std::getenv("AE_TEST_FIXTURES");
    return dir ? dir : AE_TEST_FIXTURES_DIR;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ae-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX of the buffer in place, so on success `pattern` is the new
    // folder; on failure the path stays empty and the destructor removes nothing.
    _path = mkdtemp(pattern.data()) ? pattern : std::string();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
}

std::string TempDir::write_file(const std::string& relative, const std::string& content) const {
    const std::filesystem::path full = std::filesystem::path(_path) / relative;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned.
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

}  // namespace ae::test

// Shared helpers of the test programs.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/log_sink.h"

namespace ae::test {

struct LogLine {
    int priority;
    std::string tag;
    std::string text;
};

// Captures what the engine writes to the host log while it lives; restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Lines whose text contains `needle`.
    std::vector<LogLine> matching(const std::string& needle) const;
    bool contains(const std::string& needle) const { return !matching(needle).empty(); }
    void clear();

private:
    // On the heap: captures usually live on a test's stack, and ThreadSanitizer forgets a mutex
    // only when its memory is freed, so a later mutex at the same stack address would inherit
    // this one's lock order and show a deadlock that never was.
    std::unique_ptr<std::mutex> _mutex = std::make_unique<std::mutex>();
    std::vector<LogLine> _lines;
    host::LogSink _previous;
};

// The folder of test fixtures that ship with the sources.
std::string fixtures_dir();

// A fresh, empty folder under the system's temporary folder, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    // Writes `content` to path()/relative, making folders as needed; returns the full path.
    std::string write_file(const std::string& relative, const std::string& content) const;

private:
    std::string _path;
};

}  // namespace ae::test

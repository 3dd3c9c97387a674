/*
 * Sends __android_log_print output to a sink installed by set_log_sink. It also echoes to stderr
 * when no sink is set or echo is on. One mutex guards both the sink and the echo flag.
 */
#include <android/log.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "host/log_sink.h"

namespace {

std::mutex g_sink_mutex;
ae::host::LogSink g_sink;
bool g_echo = true;

}  // namespace

namespace ae::host {

LogSink set_log_sink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    LogSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

void set_log_echo(bool on) {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    g_echo = on;
}

}  // namespace ae::host

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The length is measured on a copy of the va_list because vsnprintf consumes it. A negative
    // result, from a bad format, leaves an empty message and is returned as is.
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::vector<char> text(needed > 0 ? static_cast<size_t>(needed) + 1 : 1, '\0');
    if (needed > 0) std::vsnprintf(text.data(), text.size(), fmt, args);
    va_end(args);

    const std::string tag_text = tag ? tag : "";
    // The sink runs under the lock so that replacing it never races a call; a sink must not log.
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    if (g_sink) g_sink(prio, tag_text, text.data());
    if (!g_sink || g_echo) std::fprintf(stderr, "%d %s %s", prio, tag_text.c_str(), text.data());
    return needed;
}

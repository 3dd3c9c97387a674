// Where the host's Android log goes. By default every line is written to stderr as
// "<priority> <tag> <text>"; tests install a sink to see what the engine logged.
#pragma once

#include <functional>
#include <string>

namespace ae::host {

using LogSink = std::function<void(int priority, const std::string& tag, const std::string& text)>;

// Installs the sink and returns the one it replaces; an empty sink restores stderr.
LogSink set_log_sink(LogSink sink);

// Whether lines also go to stderr while a sink is installed (on by default).
void set_log_echo(bool on);

}  // namespace ae::host

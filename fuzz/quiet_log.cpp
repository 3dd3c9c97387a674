// Linked into every fuzz target: the engine logs each input it refuses, and tens of thousands of such
// lines would only slow the run and bury a sanitizer report.
#include <string>

#include "host/log_sink.h"

namespace {

const bool g_quiet = [] {
    ae::host::set_log_sink([](int, const std::string&, const std::string&) {});
    ae::host::set_log_echo(false);
    return true;
}();

}  // namespace

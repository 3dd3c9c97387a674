// The engine's process-wide state, put back as a fresh process has it. The main of every test
// program does this before each test, so that a program passes run whole exactly as it does one
// test per process.
#pragma once

#include <initializer_list>

#include "engine/log/log.h"

namespace ae::test {

// Destroys the engine's singletons (the next use makes fresh ones), puts its statics back to their
// start-up values and registers the log modules as the engine does at start-up (errors only).
// Nothing of the engine may still be in use; GL objects must already be gone.
void reset_engine_state();

// Switches the given log levels on, for tests that check lines below ERROR; the next reset
// switches them off again.
void enable_log_levels(std::initializer_list<LOG_LEVEL> levels);
void enable_all_log_levels();

}  // namespace ae::test

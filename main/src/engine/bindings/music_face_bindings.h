// What the music player's bindings do beyond calling one player operation. Included by the
// generated module only.
#pragma once

#include "engine/warpper/ar_music_player.h"

namespace ae {

// A script's pause and resume are its own reason to hold the music; the application's lifecycle
// holds it for the other.
inline void music_pause_by_script(ARMusicPlayer* self) { self->pause(true); }
inline void music_resume_by_script(ARMusicPlayer* self) { self->resume(true); }

}  // namespace ae

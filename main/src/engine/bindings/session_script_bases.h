// Sessions reach scripts with the base KVC, whose functions take their self as a raw KVC pointer:
// the session classes must have it at the object's own address. Included by the generated scene
// module only.
#pragma once

#include <type_traits>

#include "engine/base/utils/kvc.h"
#include "engine/warpper/ar_animation_session.h"
#include "engine/warpper/ar_media_session.h"

static_assert(std::is_base_of_v<ae::KVC, ae::ARMediaSession>, "media sessions reach scripts with the base KVC");
static_assert(std::is_base_of_v<ae::KVC, ae::ARAnimationSession>,
              "animation sessions reach scripts with the base KVC");

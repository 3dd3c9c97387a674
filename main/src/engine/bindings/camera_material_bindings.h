// Cameras and materials reach scripts with the base KVC, whose functions take their self as a raw
// KVC pointer: each must have KVC at its own address. Included by the generated scene module only.
#pragma once

#include <type_traits>

#include "engine/base/utils/kvc.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_material.h"

static_assert(std::is_base_of_v<ae::KVC, ae::ARCamera>, "cameras reach scripts with the base KVC");
static_assert(std::is_base_of_v<ae::KVC, ae::ARMaterial>, "materials reach scripts with the base KVC");

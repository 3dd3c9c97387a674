// Which picking rules a case gets: cases declaring the reference version or later measure hits by
// where the ray enters an entity's box; older cases keep the distance to its centre and the
// touch zones. Versions compare as dotted numbers, so 10.0.0 comes after 2.0.0.
#pragma once

#include <string>

namespace ae {

// -1, 0 or 1 as `a` comes before, equals or comes after `b`, part by part as whole numbers; a
// missing part, or one that is not all digits, counts as 0 ("2" equals "2.0.0").
int compare_versions(const std::string& a, const std::string& b);

// True when the case's compatible version is at least the engine's reference version; the input
// objects read it once, when they are made.
bool is_compat_version();

}  // namespace ae

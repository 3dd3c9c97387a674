// Host stand-in for Android's system property lookup, backed by a map (see host/system_properties.h).
#pragma once

#define PROP_VALUE_MAX 92

#ifdef __cplusplus
extern "C" {
#endif

// Copies the value of `name` (at most PROP_VALUE_MAX - 1 bytes and a terminator) into `value` and
// returns its length; an unknown name gives the empty text and 0.
int __system_property_get(const char* name, char* value);

#ifdef __cplusplus
}
#endif

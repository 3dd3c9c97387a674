// The one conversion between Java strings and the engine's text, standard UTF-8 both ways, for
// both libraries. The VM's own UTF calls speak modified UTF-8, which splits a character outside
// the basic plane into two 3-byte surrogate halves: such text would differ from the same text read
// from a script or a file, and engine text holding a 4-byte character is not valid input to them.
// The String's own encoder and constructor give and take standard UTF-8.
#pragma once

#include <jni.h>

#include <string>

namespace ae {

// The string's characters as UTF-8, up to the first NUL (the engine hands text on as C strings);
// empty for a null string, and empty with a log line when Java cannot encode it.
std::string java_string_to_utf8(JNIEnv* env, jstring text);
// A new local String of the UTF-8 text (null text gives ""); null, with a log line, when Java
// cannot make it.
jstring utf8_to_java_string(JNIEnv* env, const char* text);
inline jstring utf8_to_java_string(JNIEnv* env, const std::string& text) {
    return utf8_to_java_string(env, text.c_str());
}

}  // namespace ae

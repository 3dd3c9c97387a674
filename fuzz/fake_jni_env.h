// A JNI environment without a JVM, for driving the natives' conversions of Java values from a fuzz
// target: a small object model of the few classes the conversions know (boxed numbers, strings,
// hash maps and their key sets, array lists, the vector and matrix types, float, byte and object
// arrays) behind the JNI function table. Objects live until `clear`. A getter of an object marked
// `throws` leaves a pending exception, as a Java subclass overriding it might. A read outside an
// array, or a call while an exception is pending, aborts: the JVM would throw or fail there, and
// the code under test must never ask.
#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fake_jni {

enum class Kind { Class, Integer, Float, String, HashMap, Set, ArrayList, Vector3f, Vector4f, Matrix,
                  FloatArray, ByteArray, ObjectArray, Other };

struct Object {
    Kind kind = Kind::Other;
    Kind instances = Kind::Other;  // of a class: the kind of its objects
    bool throws = false;
    int number = 0;
    float real = 0.0f;
    std::string bytes;                                   // a string's UTF-8, a byte array
    std::vector<float> floats;                           // float arrays, vectors, matrices
    std::vector<Object*> items;                          // array lists, object arrays, key sets
    std::vector<std::pair<Object*, Object*>> entries;    // hash maps, in insertion order
};

class Env {
public:
    Env();
    JNIEnv* env() { return &_env; }

    // A new object of `kind`, owned by the environment until `clear`.
    Object* make(Kind kind);
    // Frees every object made since the last clear (classes stay: the natives cache them).
    void clear();

private:
    JNINativeInterface_ _table{};
    JNIEnv _env{};
};

}  // namespace fake_jni

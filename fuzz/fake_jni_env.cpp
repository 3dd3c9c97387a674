/*
 * Backs a JNIEnv with in-memory objects. Env fills a JNI function table with the functions below
 * and points its env at that table; each jobject, jclass and jmethodID it hands out is a raw
 * pointer to an Object or Method kept in one process-wide State. Classes are looked up by name in
 * a fixed map, methods are told apart by name alone, and object calls dispatch on that name and on
 * the target's kind. Unknown classes and objects marked to throw set a pending exception, and any
 * later call aborts until ExceptionClear. Objects last until Env::clear; classes and methods last
 * for the whole process.
 */
#include "fake_jni_env.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

namespace fake_jni {

namespace {

// Only name is read, by call_object; the signature is dropped, so overloads with the same name
// behave the same.
struct Method {
    Kind owner;
    std::string name;
};

// The unique_ptrs keep each Object at a fixed address while the vectors grow, so handles stay
// valid. Classes are kept apart from objects so that clear() leaves them alone, and the deque
// keeps earlier Methods in place on push_back.
struct State {
    std::vector<std::unique_ptr<Object>> objects;
    std::vector<std::unique_ptr<Object>> classes;
    std::deque<Method> methods;
    bool pending = false;
};

State& state() {
    static State instance;
    return instance;
}

Object* object(jobject handle) { return reinterpret_cast<Object*>(handle); }
jobject handle(Object* value) { return reinterpret_cast<jobject>(value); }
const Method& method(jmethodID id) { return *reinterpret_cast<const Method*>(id); }

// What the JVM would refuse or throw on; the code under test must never get here.
[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "fake JNI: %s\n", what);
    std::abort();
}

// Called first by every entry point except the reference, ExceptionCheck and ExceptionClear
// functions, which are the ones code may call while an exception is pending.
void expect_no_exception() {
    if (state().pending) misuse("a call with an exception pending");
}

Object* make_object(Kind kind) {
    state().objects.push_back(std::make_unique<Object>());
    state().objects.back()->kind = kind;
    return state().objects.back().get();
}

const std::map<std::string, Kind>& class_names() {
    static const std::map<std::string, Kind> names = {
        {"java/lang/Integer", Kind::Integer},
        {"java/lang/Float", Kind::Float},
        {"java/lang/String", Kind::String},
        {"java/util/HashMap", Kind::HashMap},
        {"java/util/Set", Kind::Set},
        {"java/util/ArrayList", Kind::ArrayList},
        {"[F", Kind::FloatArray},
        {"com/vantrel/ar/lumivo/representation/Vector3f", Kind::Vector3f},
        {"com/vantrel/ar/lumivo/representation/Vector4f", Kind::Vector4f},
        {"com/vantrel/ar/lumivo/representation/Matrixf4x4", Kind::Matrix},
        {"com/vantrel/ar/lumivo/core/message/LMVMessage", Kind::Other},
    };
    return names;
}

// Each lookup makes a new class object, even for the same name, so two lookups give different
// jclass pointers; is_instance_of compares kinds, so either pointer works. An unknown name returns
// null and leaves an exception pending.
jclass JNICALL find_class(JNIEnv*, const char* name) {
    expect_no_exception();
    const auto found = class_names().find(name);
    if (found == class_names().end()) {
        state().pending = true;
        return nullptr;
    }
    state().classes.push_back(std::make_unique<Object>());
    Object* made = state().classes.back().get();
    made->kind = Kind::Class;
    made->instances = found->second;
    return reinterpret_cast<jclass>(made);
}

// Static and instance lookups share this function, and every call adds a new Method record, even
// for a name looked up before.
jmethodID JNICALL get_method(JNIEnv*, jclass clazz, const char* name, const char*) {
    expect_no_exception();
    if (!clazz) misuse("a method of a null class");
    state().methods.push_back({object(clazz)->instances, name});
    return reinterpret_cast<jmethodID>(&state().methods.back());
}

// A global ref is the same pointer, and deleting a ref does nothing; memory is freed only by
// Env::clear.
jobject JNICALL new_global_ref(JNIEnv*, jobject value) { return value; }
void JNICALL delete_ref(JNIEnv*, jobject) {}
jboolean JNICALL exception_check(JNIEnv*) { return state().pending ? JNI_TRUE : JNI_FALSE; }
void JNICALL exception_clear(JNIEnv*) { state().pending = false; }

// Matching is by exact kind, with no inheritance, and a null value is never an instance.
jboolean JNICALL is_instance_of(JNIEnv*, jobject value, jclass clazz) {
    expect_no_exception();
    return value && object(value)->kind == object(clazz)->instances ? JNI_TRUE : JNI_FALSE;
}

// A getter of an object marked to throw leaves an exception instead of a result.
bool throws(Object* self) {
    if (!self->throws) return false;
    state().pending = true;
    return true;
}

Object* float_array(const std::vector<float>& values) {
    Object* array = make_object(Kind::FloatArray);
    array->floats = values;
    return array;
}

jobject JNICALL call_object(JNIEnv*, jobject target, jmethodID id, va_list args) {
    expect_no_exception();
    if (!target) misuse("a method called on null");
    Object* self = object(target);
    const std::string& name = method(id).name;
    // put runs before the throws check, so a map marked to throw still takes entries. Entries stay
    // in insertion order, and repeated keys are appended rather than replaced.
    if (name == "put") {
        Object* key = object(va_arg(args, jobject));
        Object* value = object(va_arg(args, jobject));
        self->entries.emplace_back(key, value);
        return nullptr;
    }
    if (throws(self)) return nullptr;
    if (name == "keySet") {
        Object* keys = make_object(Kind::Set);
        for (const auto& entry : self->entries) keys->items.push_back(entry.first);
        return handle(keys);
    }
    if (name == "get") {
        Object* key = object(va_arg(args, jobject));
        for (const auto& entry : self->entries) {
            // Keys match by object address, not by text, so a different String with the same bytes
            // is not found.
            if (entry.first == key) return handle(entry.second);
        }
        return nullptr;
    }
    // A Set or ArrayList converts to an object array of its items; toArray on any other kind falls
    // through to a float array below.
    if (name == "toArray" && (self->kind == Kind::Set || self->kind == Kind::ArrayList)) {
        Object* array = make_object(Kind::ObjectArray);
        array->items = self->items;
        return handle(array);
    }
    if (name == "toArray" || name == "getMatrix") return handle(float_array(self->floats));
    if (name == "getBytes") {
        Object* array = make_object(Kind::ByteArray);
        array->bytes = self->bytes;
        return handle(array);
    }
    misuse("an unknown object method");
}

// The method is ignored: every int call returns the target's number, or 0 with an exception
// pending when the target throws.
jint JNICALL call_int(JNIEnv*, jobject target, jmethodID, va_list) {
    expect_no_exception();
    return throws(object(target)) ? 0 : object(target)->number;
}

jfloat JNICALL call_float(JNIEnv*, jobject target, jmethodID, va_list) {
    expect_no_exception();
    return throws(object(target)) ? 0.0f : object(target)->real;
}

// Every boolean call is handled as an add, which appends to items and reports success.
jboolean JNICALL call_boolean(JNIEnv*, jobject target, jmethodID, va_list args) {
    expect_no_exception();
    object(target)->items.push_back(object(va_arg(args, jobject)));  // ArrayList.add
    return JNI_TRUE;
}

// Every void call is handled as setMatrix; a null argument empties the floats.
void JNICALL call_void(JNIEnv*, jobject target, jmethodID, va_list args) {
    expect_no_exception();
    Object* values = object(va_arg(args, jobject));  // Matrixf4x4.setMatrix
    object(target)->floats = values ? values->floats : std::vector<float>();
}

jobject JNICALL new_object(JNIEnv*, jclass clazz, jmethodID, va_list args) {
    expect_no_exception();
    Object* made = make_object(object(clazz)->instances);
    switch (made->kind) {
    case Kind::Integer: made->number = va_arg(args, jint); break;
    // Float arguments arrive as double through varargs, because of default argument promotion, and
    // are narrowed back here.
    case Kind::Float: made->real = static_cast<float>(va_arg(args, double)); break;
    case Kind::Vector3f:
    case Kind::Vector4f:
        for (int i = 0; i < (made->kind == Kind::Vector3f ? 3 : 4); ++i) {
            made->floats.push_back(static_cast<float>(va_arg(args, double)));
        }
        break;
    // A String is built from the bytes of the object passed in; kinds not listed read no arguments
    // at all.
    case Kind::String: made->bytes = object(va_arg(args, jobject))->bytes; break;
    default: break;
    }
    return handle(made);
}

// Float and byte arrays report their own storage; every other kind reports its item count.
jsize JNICALL array_length(JNIEnv*, jarray array) {
    expect_no_exception();
    if (!array) misuse("the length of a null array");
    const Object* self = object(array);
    if (self->kind == Kind::FloatArray) return static_cast<jsize>(self->floats.size());
    if (self->kind == Kind::ByteArray) return static_cast<jsize>(self->bytes.size());
    return static_cast<jsize>(self->items.size());
}

jobject JNICALL array_element(JNIEnv*, jobjectArray array, jsize index) {
    expect_no_exception();
    const Object* self = object(array);
    if (index < 0 || static_cast<size_t>(index) >= self->items.size()) misuse("an element outside the array");
    return handle(self->items[static_cast<size_t>(index)]);
}

// The sum is taken in size_t, so large jsize values cannot overflow. For example, with 16 floats,
// start 12 and length 4 pass, while length 5 aborts.
void check_region(size_t size, jsize start, jsize length) {
    if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > size) {
        misuse("a region outside the array");
    }
}

void JNICALL get_floats(JNIEnv*, jfloatArray array, jsize start, jsize length, jfloat* out) {
    expect_no_exception();
    const Object* self = object(array);
    check_region(self->floats.size(), start, length);
    std::memcpy(out, self->floats.data() + start, sizeof(float) * static_cast<size_t>(length));
}

void JNICALL set_floats(JNIEnv*, jfloatArray array, jsize start, jsize length, const jfloat* in) {
    expect_no_exception();
    Object* self = object(array);
    check_region(self->floats.size(), start, length);
    std::memcpy(self->floats.data() + start, in, sizeof(float) * static_cast<size_t>(length));
}

// The new array is zero-filled to the requested length.
jfloatArray JNICALL new_floats(JNIEnv*, jsize length) {
    expect_no_exception();
    return reinterpret_cast<jfloatArray>(float_array(std::vector<float>(static_cast<size_t>(length))));
}

void JNICALL get_bytes(JNIEnv*, jbyteArray array, jsize start, jsize length, jbyte* out) {
    expect_no_exception();
    const Object* self = object(array);
    check_region(self->bytes.size(), start, length);
    std::memcpy(out, self->bytes.data() + start, static_cast<size_t>(length));
}

void JNICALL set_bytes(JNIEnv*, jbyteArray array, jsize start, jsize length, const jbyte* in) {
    expect_no_exception();
    Object* self = object(array);
    check_region(self->bytes.size(), start, length);
    std::memcpy(&self->bytes[static_cast<size_t>(start)], in, static_cast<size_t>(length));
}

jbyteArray JNICALL new_bytes(JNIEnv*, jsize length) {
    expect_no_exception();
    Object* array = make_object(Kind::ByteArray);
    array->bytes.assign(static_cast<size_t>(length), '\0');
    return reinterpret_cast<jbyteArray>(array);
}

// The text is copied into bytes, so the caller's buffer can go away afterwards.
jstring JNICALL new_string_utf(JNIEnv*, const char* text) {
    expect_no_exception();
    Object* made = make_object(Kind::String);
    made->bytes = text;
    return reinterpret_cast<jstring>(made);
}

}  // namespace

// Only these entries are set. Static and instance method lookups share get_method, and global and
// local deletes share the same no-op.
Env::Env() {
    _table.FindClass = find_class;
    _table.GetMethodID = get_method;
    _table.GetStaticMethodID = get_method;
    _table.NewGlobalRef = new_global_ref;
    _table.DeleteGlobalRef = delete_ref;
    _table.DeleteLocalRef = delete_ref;
    _table.ExceptionCheck = exception_check;
    _table.ExceptionClear = exception_clear;
    _table.IsInstanceOf = is_instance_of;
    _table.CallObjectMethodV = call_object;
    _table.CallIntMethodV = call_int;
    _table.CallFloatMethodV = call_float;
    _table.CallBooleanMethodV = call_boolean;
    _table.CallVoidMethodV = call_void;
    _table.NewObjectV = new_object;
    _table.GetArrayLength = array_length;
    _table.GetObjectArrayElement = array_element;
    _table.GetFloatArrayRegion = get_floats;
    _table.SetFloatArrayRegion = set_floats;
    _table.NewFloatArray = new_floats;
    _table.GetByteArrayRegion = get_bytes;
    _table.SetByteArrayRegion = set_bytes;
    _table.NewByteArray = new_bytes;
    _table.NewStringUTF = new_string_utf;
    _env.functions = &_table;
}

// Lets a test build objects directly, without going through the class and method functions and
// without touching the pending flag.
Object* Env::make(Kind kind) { return make_object(kind); }

// Drops every object and any pending exception. Class and method records survive, so a jclass or
// jmethodID cached across a clear stays valid, while every earlier jobject dangles.
void Env::clear() {
    state().objects.clear();
    state().pending = false;
}

}  // namespace fake_jni

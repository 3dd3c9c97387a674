// What calls the observers of key-value coded properties. Observers are script functions and the
// script VM sits above this layer, so the VM implements this interface and installs it when the
// library loads; key-value coding never names the VM. Each call passes the observer's kept
// function number, the typed call format and the key, then the old and the new value.
#pragma once

namespace ae {

class KVCObserverCaller {
public:
    // Integers, and booleans as integers.
    virtual void call(int callback_id, const char* format, const char* key, int before, int after) = 0;
    virtual void call(int callback_id, const char* format, const char* key, double before, double after) = 0;
    virtual void call(int callback_id, const char* format, const char* key, const char* before,
                      const char* after) = 0;
    // Engine values (vectors, matrices, quaternions), lent for the length of the call.
    virtual void call(int callback_id, const char* format, const char* key, const void* before,
                      const void* after) = 0;

protected:
    // Installed callers live for the whole process and are never deleted through this interface.
    ~KVCObserverCaller() = default;
};

// Replaces the installed caller; null leaves observers uncalled.
void set_kvc_observer_caller(KVCObserverCaller* caller);
KVCObserverCaller* kvc_observer_caller();

}  // namespace ae

// Intrusive reference count of the GL runtime's long-lived objects. Not atomic: one object is
// used by one thread at a time.
#pragma once

namespace ae {

class Ref {
public:
    Ref() = default;
    virtual ~Ref() = default;

    void retain() { ++_reference_count; }
    // Deletes the object when the count reaches 0; a count driven below 0 deletes nothing.
    virtual void release();
    void reset_refence_count() { _reference_count = 1; }
    int get_reference_count() const { return _reference_count; }

protected:
    int _reference_count = 1;
};

}  // namespace ae

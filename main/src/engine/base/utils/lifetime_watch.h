// Scripts keep engine objects past their owners (a body goes with its entity, a ray caster with its
// scene). The scripting side sits above the layers that make these objects, so it installs a
// watcher for each family when the library loads and is told of every object made and freed; a
// script's stale handle is then refused instead of read.
#pragma once

#include <atomic>

namespace ae {

template <class Kind>
class LifetimeWatch {
public:
    using Watcher = void (*)(const void* object, Kind kind, bool alive);

    // Replaces the watcher; null stops the notes.
    static void set(Watcher next) { slot().store(next); }
    // Called by the constructors (alive) and destructors of the family's objects.
    static void note(const void* object, Kind kind, bool alive) {
        if (Watcher current = slot().load()) current(object, kind, alive);
    }

private:
    // Objects are made and freed on the render and the IO thread.
    static std::atomic<Watcher>& slot() {
        static std::atomic<Watcher> s_watcher{nullptr};
        return s_watcher;
    }
};

// A member that tells the watcher of its owner's construction and destruction. The note names the
// owner's address, so an owner that holds one is neither copied nor moved.
template <class Kind>
class LifetimeNote {
public:
    LifetimeNote(const void* owner, Kind kind) : _owner(owner), _kind(kind) {
        LifetimeWatch<Kind>::note(owner, kind, true);
    }
    ~LifetimeNote() { LifetimeWatch<Kind>::note(_owner, _kind, false); }
    LifetimeNote(const LifetimeNote&) = delete;
    LifetimeNote& operator=(const LifetimeNote&) = delete;

private:
    const void* _owner;
    Kind _kind;
};

}  // namespace ae

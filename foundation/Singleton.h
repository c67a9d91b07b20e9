// Singleton<T>: the system's process-wide objects (ChipManager, CAMManager, ...).
//
// An instance is created on first use by Instance() and lives until program exit
// or until Reset(), which tests call to start from a clean state. There is no other
// global state in the model code.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

template <class T> class Singleton {
public:
    // The instance once made is read without the lock (the hot paths ask for it in
    // their loops); only its making takes the lock.
    static T& Instance() {
        Holder& slot = Slot();
        if (T* made = slot.made.load(std::memory_order_acquire))
            return *made;
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (!slot.object) // first use, or first use after Reset()
            slot.object = std::make_unique<T>();
        slot.made.store(slot.object.get(), std::memory_order_release);
        return *slot.object;
    }

    // True when the instance exists (Instance() has been called and not reset).
    static bool Exists() { return Slot().object != nullptr; }

    // Destroys the instance; the next Instance() makes a fresh one. For tests and
    // for the document's "new circuit" reset. (While it is destroyed, Instance()
    // makes a new one, as before.)
    static void Reset() {
        Holder& slot = Slot();
        slot.made.store(nullptr, std::memory_order_release);
        slot.object.reset();
    }

private:
    struct Holder {
        std::mutex mutex;
        std::unique_ptr<T> object;
        std::atomic<T*> made{nullptr}; // object's pointer, null while there is none
    };
    static Holder& Slot() {
        static Holder holder;
        return holder;
    }
};

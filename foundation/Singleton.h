// Singleton<T>: the system's process-wide objects (ChipManager, CAMManager, ...).
//
// An instance is created on first use by Instance() and lives until program exit
// or until Reset(), which tests call to start from a clean state. There is no other
// global state in the model code.
#pragma once

#include <memory>
#include <mutex>

template <class T> class Singleton {
public:
    static T& Instance() {
        Holder& slot = Slot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (!slot.object) // first use, or first use after Reset()
            slot.object = std::make_unique<T>();
        return *slot.object;
    }

    // True when the instance exists (Instance() has been called and not reset).
    static bool Exists() { return Slot().object != nullptr; }

    // Destroys the instance; the next Instance() makes a fresh one. For tests and
    // for the document's "new circuit" reset.
    static void Reset() { Slot().object.reset(); }

private:
    struct Holder {
        std::mutex mutex;
        std::unique_ptr<T> object;
    };
    static Holder& Slot() {
        static Holder holder;
        return holder;
    }
};

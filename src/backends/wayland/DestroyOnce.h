#pragma once

namespace wayland {

// Destroys a Wayland object the program holds, if it holds one, and forgets
// it, so that a release may run again after a half-made set-up.
template <class Object>
void DestroyOnce(Object*& object, void (*destroy)(Object*)) {
    if (object != nullptr) {
        destroy(object);
        object = nullptr;
    }
}

}  // namespace wayland

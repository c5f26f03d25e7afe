// An object that lives until the process ends and is never destroyed. The installer runs no
// exit-time code (atexit in bare_runtime.cpp keeps nothing), so a static with a destructor would
// only register one that never runs, and keep it and its registration in the program.
#pragma once

#include <new>
#include <utility>

template <typename T>
class NeverDestroyed {
public:
    template <typename... Args>
    explicit NeverDestroyed(Args&&... args)
    {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
    T* operator->() { return &get(); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

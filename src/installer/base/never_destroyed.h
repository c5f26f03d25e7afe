// An object that lives until the process ends and is never destroyed. The installer runs no
// exit-time code (atexit in bare_runtime.cpp keeps nothing), so a static with a destructor would
// only register one that never runs, and keep it and its registration in the program.
#pragma once

#include <utility>

// A union's member is destroyed only by the union's own destructor, which does nothing. Declared
// constinit where T can be made at compile time, the holder also needs no guard at each use.
template <typename T>
union NeverDestroyed {
    template <typename... Args>
    constexpr explicit NeverDestroyed(Args&&... args) : value(std::forward<Args>(args)...)
    {
    }
    ~NeverDestroyed() {}
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& get() { return value; }
    T* operator->() { return &value; }

    T value;
};

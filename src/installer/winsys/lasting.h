// A process-wide object that is never destroyed.
#pragma once

namespace winsys {

// Holds a T made at compile time (declare it constinit) and never destroys it: a union's member is
// destroyed only by the union's own destructor, which does nothing. The process's end frees its
// memory and handles, and the program keeps no exit-time destructor for it (its atexit does
// nothing anyway: bare_runtime.cpp).
template <typename T>
union Lasting {
    constexpr Lasting() : value() {}
    ~Lasting() {}
    Lasting(const Lasting&) = delete;
    Lasting& operator=(const Lasting&) = delete;

    T value;
};

} // namespace winsys

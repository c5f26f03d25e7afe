// The installer's own versions of the C++ runtime's error paths. The library's versions build
// exception objects around reference-counted strings, and its terminate handler demangles type
// names with a printf engine: together about 190 KB of every installer, for paths that only a
// fault reaches. Linked into the installer program only.
#include <cstdlib>
#include <new>

namespace __gnu_cxx {

// An exception nothing caught: end at once, as the library's handler does after its message.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
// A container asked to grow beyond its maximum size: the request could never be met, so it is
// refused like memory, which the readers catch and report.
void __throw_length_error(const char*) { throw std::bad_alloc(); }
// A null string or an index out of range: faults of our own code, which nothing catches.
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std

// The installer's own versions of the C++ runtime's error paths. The library's versions build
// exception objects around reference-counted strings, and its terminate handler demangles type
// names with a printf engine: together about 190 KB of every installer, for paths that only a
// fault reaches. Linked into the installer program only.
#include <cstdlib>
#include <new>

// The library's operator new throws when memory runs out, which alone links the whole exception
// runtime. Nothing here could catch it, so running out ends the process as the library would.
void* operator new(std::size_t size)
{
    void* block = std::malloc(size != 0 ? size : 1);
    if (!block)
        std::abort();
    return block;
}

namespace __gnu_cxx {

// An exception nothing caught: end at once, as the library's handler does after its message.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

// The installer is built without exceptions, so nothing could catch these: the process ends.
// Buffers whose size a package sets are allocated without them and refused as a lack of memory.
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_bad_function_call() { std::abort(); }

}  // namespace std

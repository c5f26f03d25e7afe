// The C entry points of impborl.dll. The .def file exports them under the library's names
// _implode, _explode and _crc32 (cdecl), so no compiler-specific decoration reaches the table.
#include "dcl.hpp"

extern "C" {

unsigned int __cdecl dclImplode(dcl::ReadFunction read, dcl::WriteFunction write, char* work, void* param,
                                unsigned int* type, unsigned int* dictSize) {
    return dcl::implode(read, write, work, param, type, dictSize);
}

unsigned int __cdecl dclExplode(dcl::ReadFunction read, dcl::WriteFunction write, char* work, void* param) {
    return dcl::explode(read, write, work, param);
}

// unsigned long is 32 bits on Windows, as the library's signature has it.
unsigned long __cdecl dclCrc32(char* buffer, unsigned int* size, unsigned long* oldCrc) {
    return dcl::crc32({reinterpret_cast<const std::uint8_t*>(buffer), *size}, static_cast<std::uint32_t>(*oldCrc));
}

}  // extern "C"

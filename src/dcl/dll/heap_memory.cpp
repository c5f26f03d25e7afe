// impborl.dll's codec memory: the process heap.
#include "memory.hpp"

#include <windows.h>

namespace dcl::detail {

void* allocate(std::size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes == 0 ? 1 : bytes); }

void release(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace dcl::detail

// The host library's codec memory: the C library's heap.
#include "memory.hpp"

#include <cstdlib>

namespace dcl::detail {

void* allocate(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void release(void* block) { std::free(block); }

}  // namespace dcl::detail

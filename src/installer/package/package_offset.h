// Where this program's package begins: a constant that sspack patches when it appends a package.
#pragma once

#include <cstdint>

// The file offset of the package, equal to the length of the program without it.
std::uint32_t packageOffset();

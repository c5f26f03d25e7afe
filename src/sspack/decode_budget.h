// The memory limit the stb decoder works under: a hostile file (a PNG whose compressed data
// inflates without end, a progressive JPEG's coefficients) gets an allocation refused instead of
// the machine's memory.
#pragma once

#include <cstddef>

namespace sspack {

// While one lives, the decoder may hold at most this many bytes at once on this thread; an
// allocation beyond fails, and the decoder reports running out of memory.
class DecodeBudget {
public:
    explicit DecodeBudget(std::size_t bytes);
    ~DecodeBudget();
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // Whether an allocation was refused.
    bool exceeded() const;
};

// The allocation functions stb_codecs.cpp gives the decoder; without a budget they only count.
void* budgetMalloc(std::size_t size);
void* budgetRealloc(void* pointer, std::size_t size);
void budgetFree(void* pointer);

} // namespace sspack

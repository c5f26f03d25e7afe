// The decoder's allocator: each block remembers its size, so that the bytes in use are known.
#include "decode_budget.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace sspack {

namespace {

constexpr std::size_t kBlockHeader = 16; // keeps the blocks' alignment

thread_local std::size_t gLimit = 0; // 0: no budget in force
thread_local std::size_t gInUse = 0;
thread_local bool gExceeded = false;

bool allowed(std::size_t more)
{
    // The subtraction is clamped so that an in-use count above the limit cannot wrap around; for
    // example, a limit of 100 with 60 in use allows 40 more bytes but refuses 41.
    if (gLimit == 0 || more <= gLimit - std::min(gInUse, gLimit))
        return true;
    // The flag stays set until the next DecodeBudget is constructed, so one refusal is still seen
    // after later allocations succeed.
    gExceeded = true;
    return false;
}

std::size_t blockSize(const unsigned char* block)
{
    std::size_t size = 0;
    // memcpy reads the stored size without relying on the block's alignment for a size_t access.
    std::memcpy(&size, block, sizeof size);
    return size;
}

} // namespace

DecodeBudget::DecodeBudget(std::size_t bytes)
{
    // Zero is turned into one because a limit of zero means no budget in force.
    gLimit = bytes == 0 ? 1 : bytes;
    gInUse = 0;
    gExceeded = false;
}

DecodeBudget::~DecodeBudget()
{
    gLimit = 0;
}

bool DecodeBudget::exceeded() const
{
    return gExceeded;
}

void* budgetMalloc(std::size_t size)
{
    // The first test keeps size + kBlockHeader from overflowing.
    if (size > SIZE_MAX - kBlockHeader || !allowed(size))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    gInUse += size;
    return block + kBlockHeader;
}

void budgetFree(void* pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
    // Clamped so that freeing a block counted under an earlier budget cannot make the count wrap
    // below zero.
    gInUse -= std::min(blockSize(block), gInUse);
    std::free(block);
}

void* budgetRealloc(void* pointer, std::size_t size)
{
    if (!pointer)
        return budgetMalloc(size);
    auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
    const std::size_t old = blockSize(block);
    // Only growth is charged against the budget: going from 10 to 30 bytes asks for 20 more, and
    // shrinking is always allowed.
    if (size > SIZE_MAX - kBlockHeader || (size > old && !allowed(size - old)))
        return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(block, size + kBlockHeader));
    // When realloc fails the old block is still valid and the count is left unchanged.
    if (!moved)
        return nullptr;
    std::memcpy(moved, &size, sizeof size);
    gInUse = gInUse - std::min(old, gInUse) + size;
    return moved + kBlockHeader;
}

} // namespace sspack

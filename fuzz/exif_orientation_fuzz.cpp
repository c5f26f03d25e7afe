// Fuzz target: the EXIF orientation reader on untrusted bytes. Every read must lie inside the input
// (the sanitizers see one past it), and an orientation other than upright must be 2..8 and come from
// an input that holds the tag's number.
#include "exif_orientation.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    const std::uint16_t orientation = format::jpegExifOrientation(input);
    if (orientation < 1 || orientation > 8) std::abort();
    if (orientation != 1) {
        bool holdsTag = false;
        for (std::size_t i = 0; i + 1 < size && !holdsTag; ++i)
            holdsTag = (data[i] == 0x01 && data[i + 1] == 0x12) || (data[i] == 0x12 && data[i + 1] == 0x01);
        if (!holdsTag) std::abort();
    }
    return 0;
}

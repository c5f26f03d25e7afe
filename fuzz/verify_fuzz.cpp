// Fuzz target: sspack verify on a whole installer and on a data file (the same bytes read both
// ways), expanding every compressed entry and member the checks let through.
#include "verifier.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    sspack::verifyInstaller(file, std::nullopt);
    sspack::verifyDataFile(file);
    return 0;
}

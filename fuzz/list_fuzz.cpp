// Fuzz target: sspack list on a whole installer and on a data file (the same bytes read both ways).
#include "lister.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    std::ostringstream out;
    sspack::listInstaller(file, std::nullopt, out);
    sspack::listDataFile(file, out);
    return 0;
}

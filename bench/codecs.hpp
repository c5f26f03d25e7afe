// The operations the benchmarks compare: our codec and StormLib's on the same input and settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<std::uint8_t>;

struct Setting {
    unsigned type;  // 0 binary, 1 ASCII
    unsigned dictionarySize;
};

enum class Operation { stormExplode, oursExplode, oursExplodeStream, stormImplode, oursImplode, oursImplodeBest };

// Operation names as the run script passes them.
bool parseOperation(const std::string& name, Operation& op);
bool isExplode(Operation op);

// The input an operation works on: the file itself for implode, StormLib's stream of it for explode.
Bytes prepare(Operation op, const Bytes& file, Setting setting);
// Runs the operation once; returns its output.
Bytes run(Operation op, const Bytes& input, Setting setting);

Bytes readFile(const std::string& path);

}  // namespace bench

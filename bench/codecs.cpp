// The operations the benchmarks compare: our codec and StormLib's on the same input and settings.
#include "codecs.hpp"

#include "dcl.hpp"
#include "storm_peer.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench {
namespace {

// Carries state between dcl::explode's read and write callbacks: in points at the caller's input,
// which must outlive the call, pos counts the bytes already handed out, and out collects the
// decoded bytes.
struct Pipe {
    const Bytes* in;
    std::size_t pos;
    Bytes out;
};

// Gives at most *size bytes from pos onwards, so with 10 bytes left and *size 4096 it returns 10,
// then 0 on the next call.
unsigned int readInput(char* buffer, unsigned int* size, void* param) {
    auto* p = static_cast<Pipe*>(param);
    std::size_t n = std::min<std::size_t>(*size, p->in->size() - p->pos);
    std::memcpy(buffer, p->in->data() + p->pos, n);
    p->pos += n;
    return static_cast<unsigned int>(n);
}

// Appends each block in the order explode writes it.
void writeOutput(char* buffer, unsigned int* size, void* param) {
    auto* p = static_cast<Pipe*>(param);
    p->out.insert(p->out.end(), buffer, buffer + *size);
}

}  // namespace

// Linear search; on no match op is left untouched and false is returned.
bool parseOperation(const std::string& name, Operation& op) {
    static const std::pair<const char*, Operation> names[] = {
        {"storm-explode", Operation::stormExplode},   {"ours-explode", Operation::oursExplode},
        {"ours-explode-stream", Operation::oursExplodeStream}, {"storm-implode", Operation::stormImplode},
        {"ours-implode", Operation::oursImplode},     {"ours-implode-best", Operation::oursImplodeBest}};
    for (const auto& [text, value] : names) {
        if (name == text) {
            op = value;
            return true;
        }
    }
    return false;
}

bool isExplode(Operation op) {
    return op == Operation::stormExplode || op == Operation::oursExplode || op == Operation::oursExplodeStream;
}

// Explode operations need a compressed stream, so each explode variant decodes the same StormLib
// output made with the same literal mode and dictionary size.
Bytes prepare(Operation op, const Bytes& file, Setting setting) {
    return isExplode(op) ? peer::implode(file, setting.type, setting.dictionarySize) : file;
}

Bytes run(Operation op, const Bytes& input, Setting setting) {
    // best starts false; only oursImplodeBest sets it before compressing.
    dcl::ImplodeOptions options{static_cast<dcl::LiteralMode>(setting.type), setting.dictionarySize, false};
    switch (op) {
    case Operation::stormExplode: return peer::explode(input).data;
    case Operation::oursExplode: {
        Bytes out;
        dcl::explodeBuffer(input, out);
        return out;
    }
    case Operation::oursExplodeStream: {
        // A fresh work buffer of the size dcl::explodeWorkSize gives, for each call.
        std::vector<char> work(dcl::explodeWorkSize);
        Pipe pipe{&input, 0, {}};
        dcl::explode(readInput, writeOutput, work.data(), &pipe);
        return pipe.out;
    }
    case Operation::stormImplode: return peer::implode(input, setting.type, setting.dictionarySize);
    case Operation::oursImplode: return dcl::implodeBuffer(input, options);
    case Operation::oursImplodeBest: options.best = true; return dcl::implodeBuffer(input, options);
    }
    // Reached only when op holds a value outside the enumerators.
    throw std::logic_error("unknown operation");
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // Reads the whole file as binary; an empty file gives empty Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace bench

// Stream fixtures for the loader test of the shipped impborl.dll, which runs under 32-bit Wine
// where StormLib is not available:
//   storm_streams make DIR    writes each case's input (NAME.raw), StormLib's stream of it
//                             (NAME.storm) and DIR/cases.txt ("NAME TYPE DICT CRC" per line)
//   storm_streams check DIR   explodes with StormLib the streams the library wrote (NAME.ours)
//                             and compares them with the inputs
#include "sample_data.hpp"
#include "storm_peer.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Case {
    std::string name;
    Bytes data;
    unsigned type;  // 0 binary, 1 ASCII
    unsigned dict;
};

std::vector<Case> cases()
{
    return {
        {"text-ascii-4096", samples::text(20000), 1, 4096},
        {"text-binary-1024", samples::text(9000, 7), 0, 1024},
        {"binary-2048", samples::binary(30000), 0, 2048},
        {"random-4096", samples::random(5000), 0, 4096},
        {"log-ascii-2048", samples::repetitiveLog(400), 1, 2048},
        {"one-byte", Bytes{0x41}, 0, 1024},
        {"empty", Bytes{}, 1, 4096},
    };
}

// Bitwise CRC-32 (reflected 0xEDB88320) as the library's _crc32 leaves it: started at all ones,
// not inverted at the end. Written out bit by bit so that it shares nothing with the codec.
std::uint32_t crcUpdate(const Bytes& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool readFile(const std::string& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

int make(const std::string& dir)
{
    std::ofstream list(dir + "/cases.txt");
    for (const Case& c : cases()) {
        if (!writeFile(dir + "/" + c.name + ".raw", c.data) ||
            !writeFile(dir + "/" + c.name + ".storm", peer::implode(c.data, c.type, c.dict))) {
            std::cerr << "storm_streams: cannot write " << c.name << " in " << dir << "\n";
            return 1;
        }
        list << c.name << ' ' << c.type << ' ' << c.dict << ' ' << crcUpdate(c.data) << '\n';
    }
    return list ? 0 : 1;
}

int check(const std::string& dir)
{
    int failures = 0;
    for (const Case& c : cases()) {
        Bytes ours;
        if (!readFile(dir + "/" + c.name + ".ours", ours)) {
            std::cerr << c.name << ": no stream from the library (" << c.name << ".ours)\n";
            ++failures;
            continue;
        }
        const peer::Exploded back = peer::explode(ours);
        if (back.result != 0 || back.data != c.data) {
            std::cerr << c.name << ": StormLib's explode gives result " << back.result << " and " << back.data.size()
                      << " bytes, expected 0 and " << c.data.size() << " bytes equal to the input\n";
            ++failures;
        } else {
            std::cout << c.name << ": " << ours.size() << " bytes from the library, expanded by StormLib to the input\n";
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string action = argc == 3 ? argv[1] : "";
    if (action == "make") {
        return make(argv[2]);
    }
    if (action == "check") {
        return check(argv[2]);
    }
    std::cerr << "usage: storm_streams make|check DIR\n";
    return 2;
}

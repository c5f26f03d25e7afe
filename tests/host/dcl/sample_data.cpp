// Deterministic inputs of the kinds the codec meets: text, binary, already-compressed, repetitive,
// and the edge cases of the format.
#include "sample_data.hpp"

#include <array>
#include <random>

namespace samples {

std::vector<std::uint8_t> text(std::size_t size, std::uint32_t seed) {
    static const std::array<const char*, 24> words = {
        "the", "screen", "saver", "installs", "into", "system", "directory", "and", "a", "window",
        "shows", "progress", "while", "files", "are", "expanded", "from", "package", "of", "data",
        "Flash", "player", "version", "licence"};
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    while (out.size() < size) {
        std::string word = words[rng() % words.size()];
        out.insert(out.end(), word.begin(), word.end());
        out.push_back(rng() % 12 == 0 ? '\n' : ' ');
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> binary(std::size_t size, std::uint32_t seed) {
    // Instruction-like records: a few common opcodes, small immediates, repeated addresses.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    static const std::array<std::uint8_t, 8> opcodes = {0x8B, 0x89, 0xE8, 0x83, 0xFF, 0x55, 0xC3, 0x50};
    while (out.size() < size) {
        out.push_back(opcodes[rng() % opcodes.size()]);
        out.push_back(static_cast<std::uint8_t>(0x40 + rng() % 8));
        std::uint32_t imm = rng() % 4 == 0 ? rng() : 0x00401000u + (rng() % 64) * 16;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(imm >> (8 * i)));
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> random(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

std::vector<std::uint8_t> repetitiveLog(std::size_t lines) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line = "2024-05-01 12:00:" + std::to_string(10 + i % 50) + " INFO installer: step " +
                           std::to_string(i % 7) + " done, result 0\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::vector<Sample> all(unsigned dictionarySize) {
    std::vector<Sample> list;
    list.push_back({"empty", {}});
    list.push_back({"one byte", {0x41}});
    list.push_back({"two bytes", {0x00, 0xFF}});
    list.push_back({"run longer than the longest match", std::vector<std::uint8_t>(3000, 'x')});
    list.push_back({"run of zeros", std::vector<std::uint8_t>(70000, 0)});
    list.push_back({"text", text(50000)});
    list.push_back({"binary", binary(40000)});
    list.push_back({"already compressed", random(30000)});
    list.push_back({"repetitive log", repetitiveLog(2000)});

    // A block repeated exactly one dictionary later: copies at the full distance.
    std::vector<std::uint8_t> far = random(dictionarySize, 7);
    far.insert(far.end(), far.begin(), far.begin() + 600);
    list.push_back({"match at the full dictionary distance", far});

    // One byte further: the repeat is out of reach and must not be used.
    std::vector<std::uint8_t> beyond = random(dictionarySize + 1, 8);
    beyond.insert(beyond.end(), beyond.begin(), beyond.begin() + 300);
    list.push_back({"repeat just beyond the dictionary", beyond});

    // The input stops part way through a repeat of earlier bytes.
    std::vector<std::uint8_t> cut = text(900, 9);
    cut.insert(cut.end(), cut.begin() + 100, cut.begin() + 140);
    list.push_back({"input ends inside a match", cut});

    std::vector<std::uint8_t> period;
    for (int i = 0; i < 5000; ++i) period.push_back(static_cast<std::uint8_t>("abcdefg"[i % 7]));
    list.push_back({"short period", period});
    return list;
}

}  // namespace samples

// The shipped impborl.dll as a program loads it: by full path, its three exports found by their
// undecorated names and called with the cdecl convention. Its streams are checked both ways
// against StormLib's: the fixtures hold StormLib's streams, and the streams written here are
// expanded by StormLib afterwards (the impborl_storm_check test).
#include "driver.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using ReadFn = unsigned int(__cdecl*)(char* buffer, unsigned int* size, void* param);
using WriteFn = void(__cdecl*)(char* buffer, unsigned int* size, void* param);
using ImplodeFn = unsigned int(__cdecl*)(ReadFn, WriteFn, char* work, void* param, unsigned int* type,
                                         unsigned int* dictSize);
using ExplodeFn = unsigned int(__cdecl*)(ReadFn, WriteFn, char* work, void* param);
using Crc32Fn = unsigned long(__cdecl*)(char* buffer, unsigned int* size, unsigned long* oldCrc);

// The work buffer sizes the library's callers allocate.
constexpr std::size_t implodeWorkSize = 35256;
constexpr std::size_t explodeWorkSize = 12596;

// Fixtures are read from this folder and the ".ours" streams are written back to it; the trailing
// backslash lets a file name be appended directly.
const std::string streamsDir = driver::fullPath(STREAMS_DIR) + "\\";

// Feeds the library's read callback from one byte vector and collects what its write callback
// gives; in is not owned and must outlive the call, and pos counts the input bytes already handed
// over.
struct Channel {
    const Bytes* in;
    std::size_t pos = 0;
    Bytes out;
};

// Copies at most *size bytes from pos on and returns the count; once pos reaches the end it
// returns 0, which is how the library meets the end of input, e.g. 100 bytes with 4096 asked gives
// 100, then 0.
unsigned int __cdecl readInput(char* buffer, unsigned int* size, void* param)
{
    auto* channel = static_cast<Channel*>(param);
    const std::size_t n = std::min<std::size_t>(*size, channel->in->size() - channel->pos);
    std::memcpy(buffer, channel->in->data() + channel->pos, n);
    channel->pos += n;
    return static_cast<unsigned int>(n);
}

// Each call appends *size bytes, so out holds the stream in the order the library wrote it.
void __cdecl writeOutput(char* buffer, unsigned int* size, void* param)
{
    auto* channel = static_cast<Channel*>(param);
    channel->out.insert(channel->out.end(), buffer, buffer + *size);
}

Bytes fileBytes(const std::string& path)
{
    std::vector<char> chars = driver::readFile(path);
    return Bytes(chars.begin(), chars.end());
}

struct Case {
    std::string name;
    unsigned type = 0;
    unsigned dict = 0;
    std::uint32_t crc = 0;
};

// Reads whitespace-separated records of name, literal mode, dictionary size and CRC until a field
// fails to parse; a malformed record ends the list there, and a missing file yields an empty list.
std::vector<Case> cases()
{
    std::vector<Case> list;
    std::ifstream in(streamsDir + "cases.txt");
    // One Case is reused for every record; push_back stores a copy each time.
    Case c;
    while (in >> c.name >> c.type >> c.dict >> c.crc) {
        list.push_back(c);
    }
    return list;
}

class ShippedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = driver::fullPath(IMPBORL_DLL);
        // With a full path, this flag makes the DLL's own dependencies be searched for from its
        // folder first.
        library_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(library_, nullptr) << "cannot load " << path << ": error " << GetLastError();
        implode_ = exported<ImplodeFn>("_implode");
        explode_ = exported<ExplodeFn>("_explode");
        crc32_ = exported<Crc32Fn>("_crc32");
        // A name the DLL does not export gives a null pointer, so this one check covers all three
        // lookups.
        ASSERT_TRUE(implode_ && explode_ && crc32_) << "an export is missing under its undecorated name";
        // Without fixtures the loops below would run zero times and the tests would pass without
        // checking anything.
        ASSERT_FALSE(cases().empty()) << "no fixtures in " << streamsDir;
    }
    void TearDown() override
    {
        if (library_) {
            FreeLibrary(library_);
        }
    }

    template <typename Fn>
    Fn exported(const char* name)
    {
        // GetProcAddress returns a FARPROC; going through void* turns it into the typed cdecl
        // pointer.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
    }

    unsigned int implode(const Bytes& input, unsigned type, unsigned dict, Bytes& stream)
    {
        std::vector<char> work(implodeWorkSize);
        Channel channel{&input, 0, {}};
        // Mode and dictionary size go by pointer because that is the export's signature; a result
        // of 0 means success.
        const unsigned int result = implode_(readInput, writeOutput, work.data(), &channel, &type, &dict);
        stream = std::move(channel.out);
        return result;
    }

    unsigned int explode(const Bytes& stream, Bytes& output)
    {
        std::vector<char> work(explodeWorkSize);
        Channel channel{&stream, 0, {}};
        const unsigned int result = explode_(readInput, writeOutput, work.data(), &channel);
        output = std::move(channel.out);
        return result;
    }

    // A result passed back in as previous continues the same checksum, which the chained test
    // relies on.
    std::uint32_t crc(const Bytes& data, std::uint32_t previous)
    {
        unsigned int size = static_cast<unsigned int>(data.size());
        unsigned long old = previous;
        // The export takes a non-const char pointer, so the const is cast away.
        return static_cast<std::uint32_t>(crc32_(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data.data())),
                                                 &size, &old));
    }

    HMODULE library_ = nullptr;
    ImplodeFn implode_ = nullptr;
    ExplodeFn explode_ = nullptr;
    Crc32Fn crc32_ = nullptr;
};

TEST_F(ShippedLibrary, ExpandsStormLibStreams)
{
    for (const Case& c : cases()) {
        Bytes output;
        EXPECT_EQ(explode(fileBytes(streamsDir + c.name + ".storm"), output), 0u) << c.name;
        EXPECT_EQ(output, fileBytes(streamsDir + c.name + ".raw")) << c.name;
    }
}

TEST_F(ShippedLibrary, ImplodedStreamsRoundTripAndAreKeptForStormLib)
{
    for (const Case& c : cases()) {
        const Bytes input = fileBytes(streamsDir + c.name + ".raw");
        Bytes stream;
        ASSERT_EQ(implode(input, c.type, c.dict, stream), 0u) << c.name;
        ASSERT_GE(stream.size(), 2u) << c.name;
        EXPECT_EQ(stream[0], c.type) << c.name << ": the header names the literal mode";
        // Byte 1 holds log2 of the dictionary size minus 6: 1024 is stored as 4, 4096 as 6.
        EXPECT_EQ(1u << (stream[1] + 6), c.dict) << c.name << ": the header names the dictionary size";
        Bytes back;
        EXPECT_EQ(explode(stream, back), 0u) << c.name;
        EXPECT_EQ(back, input) << c.name;
        // Reached only after the implode and header assertions pass; binary mode keeps the bytes
        // unchanged.
        std::ofstream(streamsDir + c.name + ".ours", std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }
}

TEST_F(ShippedLibrary, RefusesBadParametersAndStreams)
{
    const Bytes input(100, 'a');
    Bytes stream;
    // Error 1 reports the dictionary size and error 2 the literal mode, both on implode and on
    // explode.
    EXPECT_EQ(implode(input, 0, 1000, stream), 1u) << "a dictionary size other than 1024, 2048 or 4096";
    EXPECT_EQ(implode(input, 2, 4096, stream), 2u) << "a literal mode other than binary or ASCII";
    Bytes output;
    // Byte 1 of 9 would mean 1 << 15, which is not one of the three sizes allowed.
    EXPECT_EQ(explode(Bytes{0, 9, 0, 0}, output), 1u) << "a stream naming no valid dictionary size";
    // Byte 1 of 6 names the valid 4096 dictionary, so only the mode byte 7 is wrong.
    EXPECT_EQ(explode(Bytes{7, 6, 0, 0}, output), 2u) << "a stream naming no valid literal mode";
}

TEST_F(ShippedLibrary, Crc32MatchesAnIndependentComputationAndChains)
{
    for (const Case& c : cases()) {
        const Bytes input = fileBytes(streamsDir + c.name + ".raw");
        EXPECT_EQ(crc(input, 0xFFFFFFFFu), c.crc) << c.name;
        // For an odd size the extra byte goes to the second part; an input of 0 or 1 byte leaves
        // the first part empty.
        const std::size_t half = input.size() / 2;
        const Bytes first(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(half));
        const Bytes second(input.begin() + static_cast<std::ptrdiff_t>(half), input.end());
        EXPECT_EQ(crc(second, crc(first, 0xFFFFFFFFu)), c.crc) << c.name << ": in two calls";
    }
}

} // namespace

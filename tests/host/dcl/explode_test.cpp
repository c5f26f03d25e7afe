// Explode on valid, hand-made and malformed streams: results, output limits, no overruns.
#include "dcl.hpp"
#include "sample_data.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The format's published example, and two variants written by hand from the bit layout.
const Bytes publishedExample = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};  // "AIAIAIAIAIAIA"
// Expands under dcl::result::badData with "A" already written, so an error still leaves the bytes
// decoded before the bad copy in the output.
const Bytes copyBeforeStart = {0x00, 0x04, 0x82, 0x92, 0x47, 0xc0, 0x3f};         // 'A', then 11 from 2 back
const Bytes runFromOneBack = {0x00, 0x06, 0x82, 0x3e, 0x10, 0xf0, 0x0f};          // 'A', then 3 from 1 back

// The size check comes first so std::equal never reads past the end of whole; an empty part is a
// prefix of anything.
bool isPrefix(const Bytes& part, const Bytes& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST(Explode, HandMadeStreams) {
    struct Case {
        const char* name;
        Bytes stream;
        int result;
        std::string output;
    };
    // The expected output on an error case is whatever was written before decoding stopped,
    // because out starts empty and is never cleared by the call.
    const Case cases[] = {
        {"published example", publishedExample, dcl::result::ok, "AIAIAIAIAIAIA"},
        {"copy of one byte back", runFromOneBack, dcl::result::ok, "AAAA"},
        {"copy reaching before the start", copyBeforeStart, dcl::result::badData, "A"},
        {"nothing", {}, dcl::result::badData, ""},
        {"header cut short", {0x00}, dcl::result::badData, ""},
        {"header only", {0x00, 0x06}, dcl::result::badData, ""},
        {"literal mode 2", {0x02, 0x06, 0x01, 0xff, 0x00}, dcl::result::invalidMode, ""},
        {"dictionary bits 3", {0x00, 0x03, 0x01, 0xff, 0x00}, dcl::result::invalidDictSize, ""},
        {"dictionary bits 7", {0x01, 0x07, 0x01, 0xff, 0x00}, dcl::result::invalidDictSize, ""},
        {"end code only", {0x00, 0x06, 0x01, 0xff}, dcl::result::ok, ""},
        {"no end code", {0x00, 0x06, 0x82, 0x00}, dcl::result::badData, "A"},
    };
    // SCOPED_TRACE tags every failure with the case name, so one failing case is identifiable
    // among the table rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(dcl::explodeBuffer(c.stream, out), c.result);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.output);
    }
}

TEST(Explode, EveryTruncationIsAnErrorWithAPrefixOfTheData) {
    for (auto mode : {dcl::LiteralMode::binary, dcl::LiteralMode::ascii}) {
        Bytes data = samples::text(3000);
        Bytes stream = dcl::implodeBuffer(data, {mode, 2048, false});
        // The cut runs from 0, the empty stream, to one byte short of the full stream, so every
        // proper prefix is tried.
        for (std::size_t cut = 0; cut < stream.size(); ++cut) {
            SCOPED_TRACE(cut);
            Bytes out;
            // The last byte may hold only padding after the end code.
            int code = dcl::explodeBuffer(std::span(stream).first(cut), out);
            // Only the longest prefix may succeed, and then its output must be the whole input; a
            // shorter cut must fail with a prefix of the data.
            if (cut + 1 == stream.size() && code == dcl::result::ok) {
                EXPECT_EQ(out, data);
                continue;
            }
            EXPECT_NE(code, dcl::result::ok);
            EXPECT_TRUE(isPrefix(out, data));
        }
    }
}

TEST(Explode, BitFlipsNeverPassTheLimit) {
    Bytes data = samples::repetitiveLog(100);
    Bytes stream = dcl::implodeBuffer(data, {dcl::LiteralMode::ascii, 4096, false});
    const std::size_t limit = data.size() * 2;
    // Starting at bit 16 leaves the two header bytes intact, so the flips land in the coded data
    // instead of being rejected as a bad mode or dictionary size.
    for (std::size_t bit = 16; bit < stream.size() * 8; ++bit) {
        // Each flip is made on a fresh copy, so exactly one bit differs from the valid stream.
        Bytes bad = stream;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        Bytes out;
        int code = dcl::explodeBuffer(bad, out, limit);
        // Corrupt copies may try to produce more than the data; the limit must still cap the
        // output, and the code must lie between ok and aborted.
        EXPECT_LE(out.size(), limit);
        EXPECT_TRUE(code >= dcl::result::ok && code <= dcl::result::aborted);
    }
}

TEST(Explode, OutputLimit) {
    Bytes data = samples::text(20000);
    Bytes stream = dcl::implodeBuffer(data);
    struct Case {
        std::size_t limit;
        int result;
    };
    // Limits below the data size must abort and those at or above must succeed; 20000 bytes of
    // text makes the 10000 limit a real cut.
    for (Case c : {Case{0, dcl::result::aborted}, Case{1, dcl::result::aborted}, Case{10000, dcl::result::aborted},
                   Case{data.size() - 1, dcl::result::aborted}, Case{data.size(), dcl::result::ok},
                   Case{data.size() + 1, dcl::result::ok}}) {
        SCOPED_TRACE(c.limit);
        Bytes out;
        EXPECT_EQ(dcl::explodeBuffer(stream, out, c.limit), c.result);
        // On abort the output is filled exactly to the limit, e.g. limit 10000 gives 10000 bytes,
        // and on success it is the whole data.
        EXPECT_EQ(out.size(), std::min(c.limit, data.size()));
        EXPECT_TRUE(isPrefix(out, data));
    }
}

// The library's callback interface, with a guard after the documented work buffer size.
struct Pipe {
    // Read position within in; advanced by readChunk.
    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    // Upper bound on the bytes handed over per read, whatever size the library asks for.
    unsigned int chunk = 0;
    Bytes out;
};

unsigned int readChunk(char* buffer, unsigned int* size, void* param) {
    auto* p = static_cast<Pipe*>(param);
    // Takes the smallest of the requested size, the chunk and the bytes left, so it returns 0 once
    // the input is used up.
    std::size_t n = std::min<std::size_t>({*size, p->chunk, p->in.size() - p->pos});
    std::memcpy(buffer, p->in.data() + p->pos, n);
    p->pos += n;
    return static_cast<unsigned int>(n);
}

void writeAll(char* buffer, unsigned int* size, void* param) {
    auto* p = static_cast<Pipe*>(param);
    // Appends exactly *size bytes from each write callback to out.
    p->out.insert(p->out.end(), buffer, buffer + *size);
}

struct CallbackResult {
    unsigned int code;
    Bytes out;
    bool guardIntact;
};

CallbackResult explodeByCallbacks(const Bytes& stream, unsigned int chunk) {
    constexpr std::size_t guard = 64;
    // The work buffer is the documented size plus 64 guard bytes, all set to one fill value.
    std::vector<char> work(dcl::explodeWorkSize + guard, '\x5a');
    Pipe pipe{stream, 0, chunk, {}};
    unsigned int code = dcl::explode(readChunk, writeAll, work.data(), &pipe);
    // A guard byte that no longer holds the fill value means explode wrote past explodeWorkSize.
    bool intact = std::all_of(work.end() - guard, work.end(), [](char c) { return c == '\x5a'; });
    return {code, std::move(pipe.out), intact};
}

TEST(ExplodeCallbacks, SameResultAsTheBufferCallForAnyReadSize) {
    Bytes big = samples::binary(100000);
    Bytes run(50000, 'r');
    for (unsigned dict : {1024u, 4096u}) {
        for (const Bytes* data : {&big, &run}) {
            Bytes stream = dcl::implodeBuffer(*data, {dcl::LiteralMode::ascii, dict, false});
            // The read sizes go from one byte at a time to more than the whole stream at once, so
            // decoding must not depend on how input arrives.
            for (unsigned int chunk : {1u, 7u, 2048u, 1u << 20}) {
                SCOPED_TRACE(std::to_string(dict) + " chunk " + std::to_string(chunk));
                CallbackResult r = explodeByCallbacks(stream, chunk);
                // The callback explode reports success as 0.
                EXPECT_EQ(r.code, 0u);
                EXPECT_TRUE(r.out == *data);
                EXPECT_TRUE(r.guardIntact);
            }
        }
    }
}

TEST(ExplodeCallbacks, MalformedStreamsGiveTheBufferCallsResult) {
    Bytes data = samples::text(10000);
    Bytes stream = dcl::implodeBuffer(data);
    // The bad streams are the early copy, literal mode 7, dictionary bits 8, a one-byte stream and
    // the first half of a valid stream.
    for (const Bytes& bad : {copyBeforeStart, Bytes{0x07, 0x06, 0, 0, 0}, Bytes{0x00, 0x08, 0, 0, 0}, Bytes{0x00},
                             Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2))}) {
        Bytes expected;
        // The buffer call's code and output are the reference the callback run with 5-byte reads
        // must reproduce.
        int code = dcl::explodeBuffer(bad, expected);
        CallbackResult r = explodeByCallbacks(bad, 5);
        EXPECT_EQ(r.code, static_cast<unsigned int>(code));
        EXPECT_EQ(r.out, expected);
        EXPECT_TRUE(r.guardIntact);
    }
}

TEST(ImplodeCallbacks, SameStreamAsTheBufferCallAndRejectsBadSettings) {
    Bytes data = samples::text(30000);
    for (unsigned int type : {0u, 1u}) {
        unsigned int dict = 2048;
        std::vector<char> work(dcl::implodeWorkSize);
        Pipe pipe{data, 0, 1000, {}};
        EXPECT_EQ(dcl::implode(readChunk, writeAll, work.data(), &pipe, &type, &dict), 0u);
        // With best off, the callback implode must write the same bytes as implodeBuffer for each
        // literal type.
        EXPECT_EQ(pipe.out, dcl::implodeBuffer(data, {static_cast<dcl::LiteralMode>(type), dict, false}));
    }
    std::vector<char> work(dcl::implodeWorkSize);
    Pipe pipe{data, 0, 1000, {}};
    unsigned int badType = 2, goodType = 0, badDict = 8192, goodDict = 4096;
    // A bad literal type returns 2 and a bad dictionary size returns 1; the same pipe is reused,
    // and it staying empty shows neither call wrote output.
    EXPECT_EQ(dcl::implode(readChunk, writeAll, work.data(), &pipe, &badType, &goodDict), 2u);
    EXPECT_EQ(dcl::implode(readChunk, writeAll, work.data(), &pipe, &goodType, &badDict), 1u);
    EXPECT_TRUE(pipe.out.empty());
}

TEST(Implode, RejectsOtherDictionarySizes) {
    // The buffer implode throws instead of returning a code for a dictionary size it does not
    // accept.
    EXPECT_THROW(dcl::implodeBuffer({}, {dcl::LiteralMode::binary, 512, false}), std::invalid_argument);
}

TEST(Crc32, KnownValueAndChunking) {
    const std::string check = "123456789";
    Bytes bytes(check.begin(), check.end());
    // Inverting the result gives the standard check value, so crc32 starts from all ones and
    // leaves the final inversion to the caller.
    EXPECT_EQ(~dcl::crc32(bytes), 0xCBF43926u);
    Bytes data = samples::random(1000);
    std::uint32_t whole = dcl::crc32(data);
    std::uint32_t pieces = 0xFFFFFFFFu;
    for (std::size_t at = 0; at < data.size(); at += 13)
        pieces = dcl::crc32(std::span(data).subspan(at, std::min<std::size_t>(13, data.size() - at)), pieces);
    EXPECT_EQ(pieces, whole);
    // An empty span returns the start value unchanged.
    EXPECT_EQ(dcl::crc32({}, 0x1234u), 0x1234u);
}

}  // namespace

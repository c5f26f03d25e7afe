// The DER reader under what a damaged or hostile signature can hold: every length form, lengths
// past the end, BER's indefinite length, long tags; object identifiers; and a signature table
// whose records do not fit.
#include "der_reader.h"
#include "signature_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A read element must span the whole input, so the reader is at its end afterwards. A short length
// is the byte itself. 0x81 and 0x82 announce one or two length bytes. Five length bytes, BER's
// indefinite 0x80 and the long tag form 0x1F are refused.
TEST(DerReader, ReadsDefiniteLengthsAndRefusesWhatDoesNotFit)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool read;
        std::size_t contentSize;
    };
    // The "two length bytes" case spells the length 1 in two bytes even though one would do. It is
    // still read.
    const Case cases[] = {
        {"short length", {0x30, 0x02, 0x05, 0x00}, true, 2},
        {"empty content", {0x05, 0x00}, true, 0},
        {"one length byte", {0x04, 0x81, 0x01, 0xAA}, true, 1},
        {"two length bytes", {0x04, 0x82, 0x00, 0x01, 0xAA}, true, 1},
        {"content past the end", {0x30, 0x03, 0x05, 0x00}, false, 0},
        {"long length past the end", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, false, 0},
        {"length bytes cut", {0x30, 0x82, 0x01}, false, 0},
        {"five length bytes", {0x30, 0x85, 0, 0, 0, 0, 1, 0}, false, 0},
        {"indefinite length (BER)", {0x30, 0x80, 0x00, 0x00}, false, 0},
        {"long tag form", {0x1F, 0x81, 0x01, 0x00}, false, 0},
        {"tag only", {0x30}, false, 0},
        {"nothing", {}, false, 0},
    };
    for (const Case& c : cases) {
        sspack::der::Reader reader(c.bytes);
        const auto element = reader.next();
        EXPECT_EQ(element.has_value(), c.read) << c.what;
        if (element) {
            EXPECT_EQ(element->content.size(), c.contentSize) << c.what;
            EXPECT_TRUE(reader.atEnd()) << c.what;
        }
    }
    // take(tag) consumes the next element only when its tag matches. Here that is the INTEGER 0x02
    // of length 1, then an empty SET 0x31, which leaves the reader at the end.
    const Bytes two = {0x02, 0x01, 0x07, 0x31, 0x00};
    sspack::der::Reader reader(two);
    EXPECT_FALSE(reader.take(0x30)) << "a different tag is not taken";
    EXPECT_TRUE(reader.take(0x02));
    EXPECT_TRUE(reader.take(0x31));
    EXPECT_TRUE(reader.atEnd());
}

TEST(DerReader, ObjectIdentifiersInDottedForm)
{
    // The first byte packs the first two arcs as 40 × first + second: 0x55 = 85 = 2 × 40 + 5 gives
    // "2.5". Longer arcs use seven bits per byte, with the high bit as continuation: 0x86 0x48 = 6
    // × 128 + 72 = 840.
    EXPECT_EQ(sspack::der::dottedOid(Bytes{0x55, 0x04, 0x03}), "2.5.4.3");
    EXPECT_EQ(sspack::der::dottedOid(Bytes{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02}),
              "1.2.840.113549.1.7.2");
    // 0x88 0x37 = 8 × 128 + 55 = 1079. A first value of 80 or more means first arc 2, so 1079 − 80
    // gives 999.
    EXPECT_EQ(sspack::der::dottedOid(Bytes{0x88, 0x37}), "2.999");
    EXPECT_FALSE(sspack::der::dottedOid(Bytes{}));
    EXPECT_FALSE(sspack::der::dottedOid(Bytes{0x55, 0x84})) << "an arc cut short";
    // Twelve continuation bytes would carry 84 bits.
    EXPECT_FALSE(sspack::der::dottedOid(Bytes(12, 0xFF))) << "an arc beyond 64 bits";
}

// A record begins with a little-endian 32-bit length that includes its own 8-byte header, then
// revision 0x0200, then a type (2 for PKCS#7, 1 for X.509). Every failure is reported in problem
// and leaves the subject empty.
TEST(SignatureReader, RecordsThatDoNotFitAreReportedNotRead)
{
    struct Case {
        const char* what;
        Bytes table;
        const char* problem;
    };
    // The length 0x20 = 32 exceeds a 10-byte table. The length 4 is shorter than the header
    // itself. In the last case, 0x0C = 12 fits but holds a BER indefinite length.
    const Case cases[] = {
        {"shorter than a record header", {1, 2, 3}, "the certificate table is shorter than its header"},
        {"length past the table", {0x20, 0, 0, 0, 0x00, 0x02, 0x02, 0x00, 0x30, 0x00},
         "the certificate's length does not fit the certificate table"},
        {"length below the header", {0x04, 0, 0, 0, 0x00, 0x02, 0x02, 0x00}, "the certificate's length does not fit the certificate table"},
        {"an X.509 record, not PKCS#7", {0x08, 0, 0, 0, 0x00, 0x02, 0x01, 0x00},
         "the certificate is not an Authenticode PKCS#7 signature"},
        {"not DER", {0x0C, 0, 0, 0, 0x00, 0x02, 0x02, 0x00, 0x30, 0x80, 0x00, 0x00}, "the PKCS#7 signature cannot be read"},
    };
    for (const Case& c : cases) {
        const sspack::SignatureInfo info = sspack::readSignature(c.table);
        EXPECT_EQ(info.problem, c.problem) << c.what;
        EXPECT_EQ(info.subject, "") << c.what;
    }
}

} // namespace

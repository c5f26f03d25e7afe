// Structural checks of a package: a valid layout passes, each broken rule is reported precisely,
// and hostile tables never make the check read outside the file.
#include "package_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The table block starts at byte 100 of every assembled file, after the stub.
constexpr std::uint32_t kStub = 100;

struct Built {
    format::PackageTable table;
    std::vector<std::uint8_t> file;
};

// A stub of 100 bytes, then a package with every required slot filled by a few bytes each.
Built validPackage()
{
    Built b;
    format::setTitle(b.table.header, "Ocean");
    b.table.header.mode = 8;
    // One name per slot; slots 2, 4 and 5 stay empty, leaving seven data slots after slot 0.
    const char* names[format::kSlotCount] = {"install.exe", "impborl.dat", "", "installer.jpg", "", "",
                                             "Ocean.scr", "support.bin", "saver.dat8", "saver1.dll", "saver2.dll"};
    // Data starts right after the 3152-byte table block: 100 + 3152 = 3252.
    std::int32_t at = kStub + format::kTableBlockSize;
    for (std::size_t slot = 0; slot < format::kSlotCount; ++slot) {
        format::PackageEntry& e = b.table.entries[slot];
        format::setEntryName(e, names[slot]);
        e.kind = format::kSlotKinds[slot];
        // Slot 0 covers the stub itself, bytes 0 to 99; end is inclusive, so its length is 100.
        if (slot == 0) {
            e.start = 0;
            e.end = kStub - 1;
            e.expandedSize = kStub;
        } else if (!format::isEmpty(e)) {
            // Each filled slot takes the next 10 bytes, inclusive end: slot 1 gets 3252 to 3261
            // and slot 10, the seventh, 3312 to 3321.
            e.start = at;
            e.end = at + 9;
            e.expandedSize = 10;
            at += 10;
        }
    }
    return b;
}

std::vector<std::uint8_t> assemble(const format::PackageTable& table, std::size_t size)
{
    // Every byte outside the table is 0x5A, so only positions and sizes matter to the checks,
    // never data contents.
    std::vector<std::uint8_t> file(size, 0x5A);
    const auto block = format::encodeTable(table);
    std::copy(block.begin(), block.end(), file.begin() + kStub);
    return file;
}

std::size_t fileSize()
{
    // 100 + 3152 + 70 = 3322 bytes, ending exactly where slot 10's data ends.
    return kStub + format::kTableBlockSize + 7 * 10;
}

// True when some finding has this severity, exactly this place, and text contained in its message;
// the place must match whole, the text only in part.
bool mentions(const format::Findings& findings, format::Severity severity, const std::string& where,
              const std::string& text)
{
    for (const format::Finding& f : findings.items())
        if (f.severity == severity && f.where == where && f.what.find(text) != std::string::npos)
            return true;
    return false;
}

// One line per finding, used in failure messages and for comparing two sets of findings as text.
std::string dump(const format::Findings& findings)
{
    std::string out;
    for (const format::Finding& f : findings.items())
        out += (f.severity == format::Severity::fault ? "fault " : "note ") + f.where + ": " + f.what + "\n";
    return out;
}

TEST(PackageCheck, ValidPackagePassesWithDestinations)
{
    const Built b = validPackage();
    const format::PackageView view = format::inspectPackage(assemble(b.table, fileSize()), kStub);
    // Stops here if the table could not be read, before any entry is indexed.
    ASSERT_TRUE(view.tableRead);
    EXPECT_TRUE(view.findings.items().empty()) << dump(view.findings);
    // Slot 1's impborl.dat is installed as impborl.dll, while slot 3 keeps installer.jpg under
    // mode 8.
    EXPECT_EQ(view.entries[1].destination.name, "impborl.dll");
    EXPECT_EQ(view.entries[3].destination.name, "installer.jpg");
    EXPECT_EQ(view.entries[6].destination.base, format::BaseDir::systemDir);
    // 3322 - 10 = 3312, the first byte of slot 10's extent.
    EXPECT_EQ(view.entries[10].dataOffset, fileSize() - 10);
    EXPECT_EQ(view.entries[10].dataLength, 10u);
}

TEST(PackageCheck, SplashGetsTheModesExtension)
{
    Built b = validPackage();
    // With mode 1 the splash destination takes the BMP extension instead.
    b.table.header.mode = 1;
    const format::PackageView view = format::inspectPackage(assemble(b.table, fileSize()), kStub);
    EXPECT_EQ(view.entries[3].destination.name, "installer.BMP");
}

TEST(PackageCheck, ReportsEachBrokenRule)
{
    struct Case {
        const char* what;
        std::function<void(format::PackageTable&)> breakIt;
        const char* where;
        const char* text;
    };
    // Each case starts from a fresh valid package and breaks one rule; adding 1 to slot 10's
    // inclusive end reaches byte 3322, one past the last, and a start of 110 for slot 9 falls
    // within the table block.
    const Case cases[] = {
        {"required slot empty", [](auto& t) { t.entries[7].nameLength = 0; }, "slot 7", "empty"},
        {"licence promised but missing", [](auto& t) { t.header.licenseFlag = 1; }, "slot 4", "empty"},
        {"splash missing", [](auto& t) { t.entries[3].nameLength = 0; }, "slot 3", "empty"},
        {"end past the file", [](auto& t) { t.entries[10].end += 1; }, "slot 10", "outside the file"},
        {"negative start", [](auto& t) { t.entries[6].start = -5; }, "slot 6", "outside the file"},
        {"end before start", [](auto& t) { t.entries[6].end = t.entries[6].start - 2; }, "slot 6", "outside"},
        {"huge end", [](auto& t) { t.entries[6].end = INT32_MAX; }, "slot 6", "outside the file"},
        {"inside the table", [](auto& t) { t.entries[9].start = kStub + 10; }, "slot 9", "inside the program"},
        {"compressed library", [](auto& t) { t.entries[1].compressed = 1; }, "slot 1", "compression library"},
        {"kind without destination", [](auto& t) { t.entries[7].kind = 9; }, "slot 7", "no destination"},
        {"climbing name", [](auto& t) { format::setEntryName(t.entries[9], "..\\x.dll"); }, "slot 9", "separator"},
        {"drive name", [](auto& t) { format::setEntryName(t.entries[9], "C:x.dll"); }, "slot 9", "drive"},
        {"device name", [](auto& t) { format::setEntryName(t.entries[7], "aux.txt"); }, "slot 7", "device"},
        {"negative size", [](auto& t) { t.entries[8].expandedSize = -1; }, "slot 8", "negative"},
        {"flash index", [](auto& t) { t.header.flashVersionIndex = 3; }, "header", "flashVersionIndex 3 is not"},
        {"no player, movie", [](auto& t) { t.header.flashVersionIndex = 2; t.header.mode = 2; }, "header",
         "plays a movie"},
        {"no player, reused movie", [](auto& t) { t.header.flashVersionIndex = 2; t.header.mode = 3; }, "header",
         "plays a movie"},
        {"no player, one carried", [](auto& t) { t.header.flashVersionIndex = 2; t.header.carriesFlash = 1; },
         "header", "carriesFlash is set"},
        {"empty title", [](auto& t) { format::setTitle(t.header, ""); }, "header", "title"},
        {"title with separator", [](auto& t) { format::setTitle(t.header, "a\\..\\b"); }, "header", "title"},
        {"engine named after another saver", [](auto& t) { format::setEntryName(t.entries[6], "engine.scr"); },
         "slot 6", "must be"},
        {"engine kept out of the system directory", [](auto& t) { t.entries[6].kind = 5; }, "slot 6",
         "would not put the engine"},
        {"support file into the system directory", [](auto& t) { t.entries[7].kind = 2; }, "slot 7",
         "into the system directory"},
        {"kind 3 renamed into the system directory", [](auto& t) { t.entries[9].kind = 3; }, "slot 9",
         "into the system directory"},
    };
    // A case passes when some finding of severity fault matches its place and text; other findings
    // the break causes go unchecked.
    for (const Case& c : cases) {
        Built b = validPackage();
        c.breakIt(b.table);
        const format::PackageView view = format::inspectPackage(assemble(b.table, fileSize()), kStub);
        EXPECT_TRUE(mentions(view.findings, format::Severity::fault, c.where, c.text))
            << c.what << ":\n" << dump(view.findings);
    }
}

TEST(PackageCheck, ToleratedDeviationsAreNotes)
{
    // Four deviations together must produce notes only: no finding of severity fault, yet each
    // deviation is mentioned.
    Built b = validPackage();
    b.table.entries[7].expandedSize = 11; // unchanged data: the installer writes the extent
    b.table.entries[9].start -= 5;        // overlaps slot 8
    b.table.header.mode = 0;
    b.table.header.flashVersionIndex = 2; // no player needed
    const format::PackageView view = format::inspectPackage(assemble(b.table, fileSize()), kStub);
    EXPECT_FALSE(view.findings.hasFaults()) << dump(view.findings);
    EXPECT_TRUE(mentions(view.findings, format::Severity::note, "slot 7", "expandedSize"));
    EXPECT_TRUE(mentions(view.findings, format::Severity::note, "slot 9", "overlaps"));
    EXPECT_TRUE(mentions(view.findings, format::Severity::note, "header", "mode 0"));
}

TEST(PackageCheck, ShortFileAndOffsetsPastTheEnd)
{
    const Built b = validPackage();
    const std::vector<std::uint8_t> file = assemble(b.table, fileSize());
    // 3322 leaves no bytes for the table, 322 leaves 3000, fewer than 3152, and 0xFFFFFFF0 lies
    // far past the end, where offset plus block size no longer fits in 32 bits.
    for (std::uint32_t offset : {std::uint32_t(fileSize()), std::uint32_t(fileSize() - 3000), 0xFFFFFFF0u}) {
        const format::PackageView view = format::inspectPackage(file, offset);
        EXPECT_FALSE(view.tableRead) << offset;
        EXPECT_TRUE(mentions(view.findings, format::Severity::fault, "package", "fewer than 3152")) << offset;
    }
    // An empty file at offset 0 must also give a finding of severity fault.
    const format::PackageView empty = format::inspectPackage({}, 0);
    EXPECT_TRUE(empty.findings.hasFaults());
}

TEST(PackageCheck, GarbageTablesNeverReadOutside)
{
    // Every byte pattern of the block must give findings, not a crash (run under ASan in the fuzzers).
    std::vector<std::uint8_t> file(kStub + format::kTableBlockSize + 50);
    // Seeds 1 to 199 each fill the whole file, stub and table alike, with a different
    // pseudo-random pattern.
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        std::uint32_t x = seed;
        for (auto& byte : file) {
            // A linear congruential step; bits 16 to 23 of the state become the byte.
            x = x * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(x >> 16);
        }
        const format::PackageView view = format::inspectPackage(file, kStub);
        // Only entries marked extentValid are bounded, and their data must end within the file.
        for (const format::EntryView& e : view.entries)
            if (e.extentValid) {
                EXPECT_LE(e.dataOffset + e.dataLength, file.size());
            }
    }
}

} // namespace

namespace {

TEST(PackageCheck, SeekingReadersGetTheSameFindings)
{
    Built b = validPackage();
    // Slot 9 now ends 1000 bytes past its data, beyond the 3322-byte file.
    b.table.entries[9].end += 1000;
    const std::vector<std::uint8_t> file = assemble(b.table, fileSize());
    const format::PackageView whole = format::inspectPackage(file, kStub);
    // inspectPackageTable sees only the 3152-byte block, its offset and the file size, as a reader
    // that seeks would supply them, and must reach the same findings text as reading the whole
    // file.
    const format::PackageView table =
        format::inspectPackageTable(std::span(file).subspan(kStub).first<format::kTableBlockSize>(), kStub, file.size());
    EXPECT_EQ(dump(table.findings), dump(whole.findings));
    EXPECT_TRUE(mentions(table.findings, format::Severity::fault, "slot 9", "outside the file"));
}

} // namespace

// The destination rule for each kind, with its exact name comparisons.
#include "destination.h"

#include <gtest/gtest.h>

namespace {

using format::BaseDir;

TEST(Destination, ByKind)
{
    struct Case {
        std::int32_t kind;
        const char* name;
        BaseDir base;
        const char* written;
    };
    // Kind 3 keeps only the two installer names listed, compared case-sensitively, in the work
    // directory; any other name goes to the system directory with its last extension replaced by
    // .dll. Kind 4 renames only the exact lowercase impborl.dat, and kinds 0, 8, 9, 11 and
    // negatives have no destination.
    const Case cases[] = {
        {1, "a.bin", BaseDir::saverDataDir, "a.bin"},
        {5, "saver1.dll", BaseDir::saverDataDir, "saver1.dll"},
        {6, "x.y", BaseDir::saverDataDir, "x.y"},
        {10, "x", BaseDir::saverDataDir, "x"},
        {2, "Ocean.scr", BaseDir::systemDir, "Ocean.scr"},
        {3, "flashax7.exe", BaseDir::workDir, "flashax7.exe"},
        {3, "install_flash_player_active_x.msi", BaseDir::workDir, "install_flash_player_active_x.msi"},
        {3, "FLASHAX7.EXE", BaseDir::systemDir, "FLASHAX7.dll"},
        {3, "setup.exe", BaseDir::systemDir, "setup.dll"},
        {3, "noext", BaseDir::systemDir, "noext.dll"},
        {3, "a.b.c", BaseDir::systemDir, "a.b.dll"},
        {4, "impborl.dat", BaseDir::workDir, "impborl.dll"},
        {4, "IMPBORL.DAT", BaseDir::workDir, "IMPBORL.DAT"},
        {4, "data.bin", BaseDir::workDir, "data.bin"},
        {7, "installer.jpg", BaseDir::workDir, "installer.jpg"},
        {0, "a", BaseDir::none, ""},
        {8, "a", BaseDir::none, ""},
        {9, "a", BaseDir::none, ""},
        {11, "a", BaseDir::none, ""},
        {-1, "a", BaseDir::none, ""},
    };
    for (const Case& c : cases) {
        const format::Destination d = format::destinationFor(c.kind, c.name);
        EXPECT_EQ(d.base, c.base) << c.kind << " " << c.name;
        EXPECT_EQ(d.name, c.written) << c.kind << " " << c.name;
    }
}

TEST(Destination, ReplaceExtension)
{
    // The new extension is written with the case it is given.
    EXPECT_EQ(format::replaceExtension("installer.jpg", ".BMP"), "installer.BMP");
    EXPECT_EQ(format::replaceExtension("plain", ".dll"), "plain.dll");
    // A name starting with a dot is all extension, so ".hidden" becomes ".dll", and a trailing dot
    // counts as an empty extension.
    EXPECT_EQ(format::replaceExtension(".hidden", ".dll"), ".dll");
    EXPECT_EQ(format::replaceExtension("a.", ".jpg"), "a.jpg");
}

} // namespace

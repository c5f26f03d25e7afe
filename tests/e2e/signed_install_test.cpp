// A signed installer (sspack build --sign, a test certificate made for the build) under the
// shipped 32-bit installer: it installs quietly as the unsigned one does; a byte changed in an
// entry or in the program is refused with -608 before anything is written; a byte changed in the
// certificate table or the header checksum is left to Windows' signature check, and installs.
#include "checksum_trailer.h"
#include "driver.h"
#include "install_outcome.h"
#include "saver_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace driver;

namespace {

const std::string kTitle = "Coral Aquarium";

class SignedInstall : public e2e::SaverFixture {
protected:
    SignedInstall() : SaverFixture(AQUARIUM_SIGNED_EXE) {}

    // A copy of the signed installer with one byte changed, its trailer and signature kept.
    std::string changed(std::size_t at)
    {
        outcome::InstallerImage image(installer);
        image.bytes().at(at) ^= 0x10;
        const std::string path = temp + "\\changed signed.exe";
        image.save(path, outcome::InstallerImage::Checksum::keep);
        scratch.push_back(path);
        return path;
    }

    format::TrailerPlacement placement()
    {
        const std::vector<char> file = readFile(installer);
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
        format::MemorySource source(bytes);
        return format::locateTrailer(source, bytes.size());
    }

    void expectInstalled()
    {
        EXPECT_EQ(readFile(engine), readFile(fullPath(ENGINE_SCR)));
        EXPECT_TRUE(fileExists(dataDir + "readme.txt"));
        EXPECT_EQ(e2e::profileValue().empty(), false);
    }
};

TEST_F(SignedInstall, InstallsQuietlyWithItsChecksumChecked)
{
    const format::TrailerPlacement where = placement();
    ASSERT_TRUE(where.certificates) << "the test installer is not signed";
    ASSERT_TRUE(where.trailer) << "no checksum trailer before the certificate table";
    const outcome::Run run = outcome::runAnsweringDialogs(installer, "/q");
    ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
    EXPECT_EQ(run.code(), 0);
    EXPECT_TRUE(run.dialogs.empty());
    expectInstalled();
}

TEST_F(SignedInstall, ChangedEntryOrProgramIsRefusedBeforeAnythingIsWritten)
{
    struct Place {
        const char* label;
        std::function<std::size_t(outcome::InstallerImage&)> at;
    };
    const Place places[] = {
        {"compressed engine",
         [](auto& image) {
             return std::size_t(image.table().entries[format::index(format::Slot::engine)].start) +
                    image.entrySize(format::Slot::engine) / 2;
         }},
        {"stored member of the data file", [](auto& image) { return image.memberDataOffset(1) + 100; }},
        {"the program", [](auto&) { return std::size_t(1000); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.label);
        outcome::InstallerImage image(installer);
        const std::string program = changed(place.at(image));
        const outcome::SystemState before = outcome::SystemState::capture(temp, kTitle);
        const outcome::Run run = outcome::runAnsweringDialogs(program, "/q");
        ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
        EXPECT_EQ(run.code(), -608);
        ASSERT_FALSE(run.dialogs.empty());
        EXPECT_NE(run.dialogs[0].text.find("The installer file is damaged"), std::string::npos) << run.dialogs[0].text;
        const outcome::SystemState after = outcome::SystemState::capture(temp, kTitle);
        EXPECT_EQ(outcome::differences(before.system, after.system), std::vector<std::string>{});
        EXPECT_EQ(outcome::differences(before.temp, after.temp), std::vector<std::string>{});
        EXPECT_FALSE(after.uninstallEntry);
    }
}

// The checksum leaves out what the signature covers for itself: a changed signature is Windows'
// to judge (a broken signature when the file is checked), and the saver's own bytes are intact.
TEST_F(SignedInstall, ChangedSignatureOrHeaderChecksumIsLeftToWindows)
{
    const format::TrailerPlacement where = placement();
    ASSERT_TRUE(where.certificates);
    ASSERT_EQ(where.leftOut[0].size, 4u) << "the header checksum field";
    const struct {
        const char* label;
        std::size_t at;
    } places[] = {
        {"a byte of the signature", std::size_t(where.certificates->offset + where.certificates->size - 40)},
        {"the certificate table's length", std::size_t(where.certificates->offset + 1)},
        {"the header checksum", std::size_t(where.leftOut[0].offset)},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.label);
        const outcome::Run run = outcome::runAnsweringDialogs(changed(place.at), "/q");
        ASSERT_TRUE(run.exitCode.has_value()) << "the installer did not end";
        EXPECT_EQ(run.code(), 0);
        expectInstalled();
        closeReadmeAndUninstall();
    }
}

} // namespace

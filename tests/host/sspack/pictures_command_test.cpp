// sspack pictures FOLDER through the program: the installer it writes (title, members, splash,
// slideshow.ini, the support texts), its summary, the folders it refuses, the one-argument form a
// dropped folder gives, --manifest-out rebuilt by build, and build's own filling of the support
// slots for slideshow.scr.
#include "picture_fixtures.h"
#include "test_files.h"

#include <file_io.h>
#include <slideshow_files.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace testing_sspack;
namespace fs = std::filesystem;

// What slideshow.scr's version resource says of it, as sspack recognises it.
std::vector<std::uint8_t> slideshowLikeEngine()
{
    // The 5000 filler bytes come first, so the version strings sit well inside the file rather
    // than at its start.
    std::vector<std::uint8_t> engine = repetitive(5000, 12);
    // Each character is followed by a zero byte, which gives UTF-16 little-endian for ASCII text,
    // and two zero bytes end the string: "ab" becomes 'a',0,'b',0,0,0.
    const auto put = [&](std::string_view text) {
        for (char c : text) {
            engine.push_back(static_cast<std::uint8_t>(c));
            engine.push_back(0);
        }
        engine.insert(engine.end(), {0, 0});
    };
    put("OriginalFilename");
    // "OriginalFilename" has 16 characters, so put appends 32 bytes plus the 2-byte terminator, 34
    // in all; these two zeros bring it to 36.
    engine.insert(engine.end(), {0, 0}); // padding to 32 bits
    put("slideshow.scr");
    // The bytes are the same on every call, so tests compare an extracted engine against a fresh
    // call.
    return engine;
}

// The whole file goes into the string unchanged, so \r\n line ends survive and the comparisons
// against exact text hold.
std::string text(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = sspack::readFile(file);
    return {bytes.begin(), bytes.end()};
}

class Pictures : public ::testing::Test {
protected:
    // dir must stay declared before folder: members are initialised in declaration order, and
    // folder's initialiser calls dir.path(). Each test gets its own scratch directory, and the
    // folder's name is what the tests expect as the default title and as the installer's name,
    // "Summer Holiday Setup.exe".
    ScratchDir dir;
    fs::path folder = dir.path() / "Summer Holiday";

    void SetUp() override
    {
        // After this the tests read stub.exe, impborl.dll and s7.bin from dir.
        writeSlotFiles(dir);
        // Written under the name slideshow.scr, so sspack can recognise the slideshow engine both
        // by that name and by the strings inside.
        dir.write("slideshow.scr", slideshowLikeEngine());
        fs::create_directories(folder);
    }

    std::string shipped() const
    {
        // Starts with a space so it can be appended straight after the quoted folder argument;
        // each path is single-quoted for the shell because it may hold spaces.
        return " --stub '" + (dir.path() / "stub.exe").string() + "' --library '" + (dir.path() / "impborl.dll").string() +
               "' --engine '" + (dir.path() / "slideshow.scr").string() + "'";
    }

    void put(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        // Names may include a subfolder, as "trip/04 hill.jpg" does.
        dir.write("Summer Holiday/" + name, bytes);
    }

    // The installer's files and its data file's members, extracted by sspack.
    fs::path extracted(const fs::path& installer, const std::string& into) const
    {
        std::string out;
        const fs::path files = dir.path() / into;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; on failure the path is still returned, and the later checks fail
        // instead.
        EXPECT_EQ(runSspack("extract '" + installer.string() + "' -d '" + files.string() + "'", &out), 0) << out;
        // The installer holds saver.ssd, and that data file's own members go into a members
        // subfolder, so each test inspects both levels.
        EXPECT_EQ(runSspack("extract '" + (files / "saver.ssd").string() + "' -d '" + (files / "members").string() + "'", &out), 0)
            << out;
        return files;
    }
};

TEST_F(Pictures, FolderBecomesAnInstallerNamedAfterIt)
{
    // The picture is 700x150 in three bands: red for x<175, green for 175 to 524, blue from 525
    // on.
    const std::vector<std::uint8_t> beach = jpegOf(makeImage(700, 150, [](int x, int) {
        return x < 175 ? kRed : x < 525 ? kGreen : kBlue;
    }), 70);
    put("01 beach.jpg", beach);
    // The alpha rises with x (0, 8, ... 232 at x=29), so the PNG has transparency to flatten when
    // it is made into a JPEG.
    put("02 logo.png", pngOf(makeImage(30, 30, [](int, int) { return kRed; }, [](int x, int) { return std::uint8_t(x * 8); })));
    put("02 logo.jpg", jpegOf(makeImage(30, 30, [](int, int) { return kBlue; }), 70)); // takes the PNG's new name
    put("03 party.gif", animatedGif());
    // 20 wide and 40 high, with EXIF orientation 6, so once turned upright it is 40 wide and 20
    // high, as checked below.
    put("trip/04 hill.jpg", withExifOrientation(jpegOf(makeImage(20, 40, [](int, int) { return kGreen; })), 6));
    put("IMG_5.heic", pictureFixture("photo.heic"));
    put("notes.txt", {'h', 'i', '\n'});
    put("broken.jpg", {'n', 'o', 'p', 'e'});
    put("Thumbs.db", noise(100, 1));

    std::string out;
    // --list asks for the per-picture lines, such as the flattening and turning notes, that the
    // summary checks look for.
    ASSERT_EQ(runSspack("pictures '" + folder.string() + "'" + shipped() + " --seconds 20 --order shuffle --fit fill --list",
                        &out),
              0)
        << out;
    // With no -o, the installer is written beside the folder, under the folder's name followed by
    // " Setup.exe".
    const fs::path installer = dir.path() / "Summer Holiday Setup.exe";
    ASSERT_TRUE(fs::exists(installer)) << out;
    // The summary: what was taken and skipped, the sizes and the check.
    for (const std::string& line : std::vector<std::string>{"Pictures taken: 5 (", "Files skipped: 3", "  not pictures: notes.txt", "  to convert to JPEG: IMG_5.heic",
          "  unreadable: broken.jpg", "02 logo.png -> 02 logo (2).jpg: transparency flattened on black",
          "trip\\04 hill.jpg: turned upright (EXIF orientation 6)", "bytes before preparation",
          "Installer: " + installer.string() + ", ", "Verify: OK (0 faults, 0 notes)"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " missing from:\n" << out;
    // Five are taken (beach, both logos, party, hill) and three skipped (notes, the HEIC, broken);
    // Thumbs.db counts as neither.
    EXPECT_NE(out.find("IMG_5.heic: warning: a HEIC picture, which Windows cannot show: convert it to JPEG"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Thumbs.db"), std::string::npos) << "the system's own files are no concern of the author's";

    ASSERT_EQ(runSspack("verify '" + installer.string() + "'", &out), 0) << out;
    ASSERT_EQ(runSspack("list '" + installer.string() + "'", &out), 0) << out;
    EXPECT_NE(out.find("title: \"Summer Holiday\""), std::string::npos) << out;
    EXPECT_NE(out.find("Flash Player: not needed"), std::string::npos) << out;

    const fs::path files = extracted(installer, "x");
    EXPECT_EQ(sspack::readFile(files / "Summer Holiday.scr"), slideshowLikeEngine());
    // The ini records the three options given on the command line, with CRLF line ends.
    EXPECT_EQ(text(files / "slideshow.ini"), "[Slideshow]\r\nSeconds=20\r\nOrder=shuffle\r\nFit=fill\r\n");
    EXPECT_NE(text(files / "about.txt").find("Summer Holiday"), std::string::npos);
    EXPECT_NE(text(files / "uninstall.txt").find("Summer Holiday"), std::string::npos);
    // The members: the pictures, in name order, under names the engine shows.
    std::vector<std::string> members;
    // saver.dat appears among the pictures as a member of the data file; the relative path uses
    // the host's "/", while the summary printed "trip\04 hill.jpg".
    for (const auto& item : fs::recursive_directory_iterator(files / "members"))
        if (item.is_regular_file())
            members.push_back(fs::relative(item.path(), files / "members").string());
    // Sorted because the directory iteration order is unspecified.
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"01 beach.jpg", "02 logo (2).jpg", "02 logo.jpg", "03 party.gif",
                                                 "saver.dat", "trip/04 hill.jpg"}));
    EXPECT_EQ(sspack::readFile(files / "members" / "01 beach.jpg"), beach) << "right as it was: kept";
    EXPECT_EQ(sspack::readFile(files / "members" / "03 party.gif"), animatedGif());
    const sspack::Image hill = decodeRgb(sspack::readFile(files / "members" / "trip" / "04 hill.jpg"));
    EXPECT_EQ(hill.width, 40);
    EXPECT_EQ(hill.height, 20);
    // The splash: the first picture filled into the 350x150 area, its middle third, not stretched.
    const sspack::Image splash = decodeRgb(sspack::readFile(files / "installer.jpg"));
    ASSERT_EQ(splash.width, 350);
    ASSERT_EQ(splash.height, 150);
    EXPECT_TRUE(near(pixel(splash, 5, 75), kGreen)) << describe(pixel(splash, 5, 75));
    EXPECT_TRUE(near(pixel(splash, 344, 75), kGreen)) << describe(pixel(splash, 344, 75));
}

TEST_F(Pictures, ManifestOutRebuildsTheSameInstallerWithBuild)
{
    // Left half red and right half blue; b.bmp is green above y 24 and white below.
    put("a.jpg", jpegOf(makeImage(64, 48, [](int x, int) { return x < 32 ? kRed : kBlue; })));
    put("b.bmp", bmpOf(makeImage(64, 48, [](int, int y) { return y < 24 ? kGreen : kWhite; })));
    dir.writeText("licence.txt", "Share it freely.\r\n");
    dir.writeText("readme.txt", "Enjoy.\r\n");
    // A 100x100 all-blue splash stays all blue when filled into 350x150, so its centre is checked
    // at 175,75.
    dir.write("own splash.png", pngOf(makeImage(100, 100, [](int, int) { return kBlue; })));
    std::string out;
    const fs::path output = dir.path() / "out" / "saver.exe";
    fs::create_directories(output.parent_path());
    // The title holds a space and an ampersand, which the single quotes keep whole for the shell;
    // the m folder does not exist beforehand.
    ASSERT_EQ(runSspack("pictures '" + folder.string() + "'" + shipped() + " --title 'Sea & Sky' -o '" + output.string() +
                            "' --licence '" + (dir.path() / "licence.txt").string() + "' --readme '" +
                            (dir.path() / "readme.txt").string() + "' --splash '" +
                            (dir.path() / "own splash.png").string() + "' --seconds 3 --manifest-out '" +
                            (dir.path() / "m" / "sea.toml").string() + "'",
                        &out),
              0)
        << out;
    EXPECT_FALSE(fs::exists(dir.path() / "Sea & Sky Setup.exe")) << "-o names the output";
    const std::string manifest = text(dir.path() / "m" / "sea.toml");
    EXPECT_NE(manifest.find("title = 'Sea & Sky'"), std::string::npos) << manifest;
    // The manifest leaves out the support slots, and build fills them again for slideshow.scr.
    EXPECT_EQ(manifest.find("support9"), std::string::npos) << "build makes them for slideshow.scr:\n" << manifest;
    // Written beside the manifest and named after its stem; order and fit fall back to name and
    // fit when only --seconds is given.
    EXPECT_EQ(text(dir.path() / "m" / "sea-slideshow.ini"), "[Slideshow]\r\nSeconds=3\r\nOrder=name\r\nFit=fit\r\n");
    ASSERT_EQ(runSspack("build '" + (dir.path() / "m" / "sea.toml").string() + "' -o '" +
                            (dir.path() / "rebuilt.exe").string() + "'",
                        &out),
              0)
        << out;
    // build from the written manifest must reproduce the installer exactly, byte for byte.
    EXPECT_EQ(sspack::readFile(dir.path() / "rebuilt.exe"), sspack::readFile(output)) << "byte for byte";
    const fs::path files = extracted(output, "x");
    EXPECT_EQ(text(files / "licence.txt"), "Share it freely.\r\n");
    EXPECT_EQ(text(files / "readme.txt"), "Enjoy.\r\n");
    const sspack::Image splash = decodeRgb(sspack::readFile(files / "installer.jpg"));
    EXPECT_EQ(splash.width, 350);
    EXPECT_TRUE(near(pixel(splash, 175, 75), kBlue));
    ASSERT_EQ(runSspack("list '" + output.string() + "'", &out), 0) << out;
    EXPECT_NE(out.find("licence: 1  readme: 1"), std::string::npos) << out;
}

TEST_F(Pictures, FoldersWithoutPicturesAndOtherMistakes)
{
    // status is the expected exit code: 2 for option values that fail to parse or fall out of
    // range (seconds, order, max-size), 1 for the others.
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
        std::string options;
        int status;
        std::string message;
    };
    const std::vector<std::uint8_t> picture = jpegOf(makeImage(8, 8, [](int, int) { return kRed; }));
    // 64 T's is one more than the 63 the message allows.
    const Case cases[] = {
        {"an empty folder", {}, "", 1, "the folder holds no files: put the pictures the saver shows in it"},
        {"no picture among the files",
         {{"a.txt", {'a'}}, {"b.webp", pictureFixture("photo.webp")}},
         "",
         1,
         "no picture that sspack can take (2 files skipped, see above)"},
        {"a skipped file under --werror",
         {{"a.jpg", picture}, {"b.txt", {'b'}}},
         " --werror",
         1,
         "warnings treated as errors (--werror): nothing written"},
        {"a title too long", {{"a.jpg", picture}}, " --title " + std::string(64, 'T'), 1, "at most 63 fit"},
        {"a title that names no file", {{"a.jpg", picture}}, " --title 'a/b'", 1, "cannot name the saver's files"},
        {"seconds out of range", {{"a.jpg", picture}}, " --seconds 0", 2, "--seconds"},
        {"an unknown order", {{"a.jpg", picture}}, " --order random", 2, "\"random\" is not name or shuffle"},
        {"a size without its height", {{"a.jpg", picture}}, " --max-size 1920", 2,
         "\"1920\" is not WIDTHxHEIGHT"},
        {"a missing splash", {{"a.jpg", picture}}, " --splash nothing.jpg", 1, "--splash: nothing.jpg:"},
        {"a splash that is no picture", {{"a.jpg", picture}}, " --splash '" + (dir.path() / "s7.bin").string() + "'",
         1, "not a picture"},
    };
    for (const Case& c : cases) {
        // Adds the case's description to any failure reported inside this iteration.
        SCOPED_TRACE(c.what);
        // The folder is emptied and recreated so each case sees only its own files; the first case
        // needs it with no files at all.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [name, bytes] : c.files)
            put(name, bytes);
        std::string out;
        EXPECT_EQ(runSspackIn(dir.path(), "pictures '" + folder.string() + "'" + shipped() + c.options, &out), c.status)
            << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // Every case keeps the default name, so this checks that no case left an installer behind.
        EXPECT_FALSE(fs::exists(dir.path() / "Summer Holiday Setup.exe")) << "nothing written";
    }
    std::string out;
    EXPECT_EQ(runSspack("pictures '" + (dir.path() / "nowhere").string() + "'" + shipped(), &out), 1);
    EXPECT_NE(out.find("nowhere: no such folder"), std::string::npos) << out;
    // s7.bin given as the stub is refused with status 1, before any engine or library options are
    // needed.
    EXPECT_EQ(runSspack("pictures '" + folder.string() + "' --stub '" + (dir.path() / "s7.bin").string() + "'", &out), 1);
    EXPECT_NE(out.find("cannot take a package"), std::string::npos) << out;
}

TEST_F(Pictures, MorePicturesThanADataFileHoldsStopEarly)
{
    // i runs from 0 to 1010 inclusive, 1011 GIFs named p10000 to p11010; the five-digit numbers
    // keep name order equal to number order.
    for (int i = 0; i <= 1010; ++i)
        put("p" + std::to_string(10000 + i) + ".gif", oneImageGif());
    put("unreadable.jpg", {'x'}); // after the 1011th: never reached
    std::string out;
    EXPECT_EQ(runSspack("pictures '" + folder.string() + "'" + shipped(), &out), 1);
    EXPECT_NE(out.find("more than 1010 pictures, which a saver's data file holds at most: split the folder"),
              std::string::npos)
        << out;
    // "unreadable.jpg" sorts after every "p..." name, so its absence from the output shows the
    // walk stopped at the 1011th picture before reading further.
    EXPECT_EQ(out.find("unreadable.jpg"), std::string::npos) << "stopped at the picture too many:\n" << out;
    EXPECT_FALSE(fs::exists(dir.path() / "Summer Holiday Setup.exe"));
}

// A folder dropped on sspack.exe reaches it as its one argument.
TEST_F(Pictures, OneFolderAloneIsThePicturesCommand)
{
    put("a.jpg", jpegOf(makeImage(8, 8, [](int, int) { return kRed; })));
    // Beside sspack, as the release archive keeps them: here through a copy of the program.
    const fs::path kit = dir.path() / "kit";
    fs::create_directories(kit);
    // SSPACK_PATH names the built program; the copy gets the owner's execute bit so the shell can
    // run it from the kit folder.
    fs::copy_file(SSPACK_PATH, kit / "sspack");
    fs::permissions(kit / "sspack", fs::perms::owner_exec, fs::perm_options::add);
    // The stub goes beside the copy as installer.exe, and with no --stub, --library or --engine
    // given, the one-argument form uses these files.
    fs::copy_file(dir.path() / "stub.exe", kit / "installer.exe");
    fs::copy_file(dir.path() / "impborl.dll", kit / "impborl.dll");
    fs::copy_file(dir.path() / "slideshow.scr", kit / "slideshow.scr");
    std::string out;
    // 2>&1 merges error output into the pipe, so the summary and any error messages both reach
    // out.
    const std::string command = "'" + (kit / "sspack").string() + "' '" + folder.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    // fread returns 0 at end of stream, which ends the loop.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // pclose returns the child's wait status; 0 means it exited with status 0.
    EXPECT_EQ(pclose(pipe), 0) << out;
    EXPECT_NE(out.find("Verify: OK"), std::string::npos) << out;
    const fs::path installer = dir.path() / "Summer Holiday Setup.exe";
    ASSERT_TRUE(fs::exists(installer)) << out;
    const fs::path files = extracted(installer, "x");
    // Inside the installer the compression library is stored as impborl.dat with the DLL's bytes
    // unchanged.
    EXPECT_EQ(sspack::readFile(files / "impborl.dat"), sspack::readFile(dir.path() / "impborl.dll"));
    EXPECT_EQ(sspack::readFile(files / "Summer Holiday.scr"), slideshowLikeEngine());

    // A command's name stays that command, even where a folder of that name exists.
    fs::create_directories(dir.path() / "list");
    // The folder "list" now exists in the working directory, yet the word is still parsed as the
    // list command, which lacks its FILE and exits with 2.
    EXPECT_EQ(runSspackIn(dir.path(), "list", &out), 2) << out;
    EXPECT_NE(out.find("FILE is required"), std::string::npos) << out;
}

TEST_F(Pictures, DataPreparesPicturesOnlyWhenAsked)
{
    // Orientation 8 on a 20x40 picture likewise gives 40x20 once turned.
    const std::vector<std::uint8_t> turned = withExifOrientation(jpegOf(makeImage(20, 40, [](int, int) { return kGreen; })), 8);
    put("a.jpg", turned);
    put("b.png", pngOf(makeImage(10, 10, [](int, int) { return kRed; })));
    put("c.txt", {'c', '\n'});
    put("d.webp", pictureFixture("photo.webp"));
    std::string out;
    const fs::path plain = dir.path() / "plain.ssd";
    ASSERT_EQ(runSspack("data '" + folder.string() + "' -o '" + plain.string() + "' --title T", &out), 0) << out;
    ASSERT_EQ(runSspack("extract '" + plain.string() + "' -d '" + (dir.path() / "plain").string() + "'", &out), 0);
    // Without --prepare-pictures, the EXIF-tagged JPEG keeps its exact bytes.
    EXPECT_EQ(sspack::readFile(dir.path() / "plain" / "a.jpg"), turned) << "without the option, as it was";

    const fs::path prepared = dir.path() / "prepared.ssd";
    ASSERT_EQ(runSspack("data '" + folder.string() + "' -o '" + prepared.string() +
                            "' --title T --prepare-pictures --max-size 30x30",
                        &out),
              0)
        << out;
    EXPECT_NE(out.find("d.webp: warning: a WebP picture"), std::string::npos) << out;
    ASSERT_EQ(runSspack("extract '" + prepared.string() + "' -d '" + (dir.path() / "prepared").string() + "'", &out), 0);
    const sspack::Image upright = decodeRgb(sspack::readFile(dir.path() / "prepared" / "a.jpg"));
    // Turned to 40x20 and then fitted into 30x30: the scale is 30/40 = 0.75, giving 30x15.
    EXPECT_EQ(upright.width, 30) << "turned, then fitted into 30x30";
    EXPECT_EQ(upright.height, 15);
    // The PNG is re-encoded as JPEG under the same stem.
    EXPECT_TRUE(fs::exists(dir.path() / "prepared" / "b.jpg"));
    EXPECT_EQ(text(dir.path() / "prepared" / "c.txt"), "c\n") << "other members stay as they are";
    // After its warning, the WebP picture is left out of the prepared data file.
    EXPECT_FALSE(fs::exists(dir.path() / "prepared" / "d.webp"));

    // --max-size only counts along with --prepare-pictures; given alone, it is a usage error with
    // status 2.
    EXPECT_EQ(runSspack("data '" + folder.string() + "' -o '" + prepared.string() + "' --max-size 30x30", &out), 2)
        << "--max-size without --prepare-pictures: " << out;
}

// A manifest whose engine is slideshow.scr may leave the support slots out: sspack fills them
// with the files sspack pictures makes, under names the data file must leave free.
TEST_F(Pictures, BuildFillsTheSupportSlotsForSlideshow)
{
    put("a.jpg", jpegOf(makeImage(8, 8, [](int, int) { return kRed; })));
    std::string out;
    ASSERT_EQ(runSspack("data '" + folder.string() + "' -o '" + (dir.path() / "saver.ssd").string() + "' --title Dunes",
                        &out),
              0)
        << out;
    // ENGINE is a placeholder that withEngine replaces, its 6 characters matching the replace
    // length below.
    const std::string manifest = "stub = \"stub.exe\"\ntitle = \"Dunes\"\nmode = \"quiet\"\nflash = \"none\"\n"
                                 "[slot.compression_library]\nfile = \"impborl.dll\"\n"
                                 "[slot.engine]\nfile = \"ENGINE\"\n[slot.data_file]\nfile = \"saver.ssd\"\n";
    const auto withEngine = [&](const std::string& engine) {
        std::string m = manifest;
        m.replace(m.find("ENGINE"), 6, engine);
        return m;
    };
    dir.writeText("dunes.toml", withEngine("slideshow.scr"));
    ASSERT_EQ(runSspack("build '" + (dir.path() / "dunes.toml").string() + "' -o '" + (dir.path() / "d.exe").string() + "'",
                        &out),
              0)
        << out;
    const fs::path files = extracted(dir.path() / "d.exe", "x");
    // With no ini given, build writes the defaults: 8 seconds, name order and fit.
    EXPECT_EQ(text(files / "slideshow.ini"), "[Slideshow]\r\nSeconds=8\r\nOrder=name\r\nFit=fit\r\n");
    // The texts equal what sspack's library makes for the title, so build and the pictures command
    // produce the same files.
    EXPECT_EQ(sspack::readFile(files / "about.txt"), sspack::aboutFile("Dunes").content);
    EXPECT_EQ(sspack::readFile(files / "uninstall.txt"), sspack::removalFile("Dunes").content);

    // For any engine other than slideshow.scr, the support slots are not filled, so the first
    // missing one stops the build with status 1.
    dir.writeText("other.toml", withEngine("engine.scr"));
    EXPECT_EQ(runSspack("build '" + (dir.path() / "other.toml").string() + "' -o '" + (dir.path() / "o.exe").string() + "'",
                        &out),
              1);
    EXPECT_NE(out.find("no file for slot \"support7\""), std::string::npos) << out;

    // A member named like one of the files made for the support slots would be written over.
    put("about.txt", {'m', 'i', 'n', 'e'});
    ASSERT_EQ(runSspack("data '" + folder.string() + "' -o '" + (dir.path() / "saver.ssd").string() + "' --title Dunes",
                        &out),
              0);
    EXPECT_EQ(runSspack("build '" + (dir.path() / "dunes.toml").string() + "' -o '" + (dir.path() / "d2.exe").string() + "'",
                        &out),
              1);
    EXPECT_NE(out.find("the data file has a member \"about.txt\""), std::string::npos) << out;
    // A refused build writes no installer at all.
    EXPECT_FALSE(fs::exists(dir.path() / "d2.exe"));
}

} // namespace

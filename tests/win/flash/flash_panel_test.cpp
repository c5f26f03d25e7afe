// The movie panel hosting the stand-in player control: what the control is told, in which order,
// what it draws, and the movies and players it refuses before any control is made.
#include "flash/flash_panel.h"

#include "base/result_codes.h"
#include "flash_test_support.h"
#include "ui/application.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using flash_test::CallLog;
using flash_test::FlashStateGuard;
using flash_test::RegisteredPlayer;
using flash_test::standInPath;
using winsys_test::ScopedEnv;
using winsys_test::ScratchDir;

// A one-frame movie: 400 x 300 pixels, 12 frames a second, the background colour, ShowFrame, End.
std::string movieBody(unsigned char red, unsigned char green, unsigned char blue)
{
    // red, green and blue go into the body, so each test can find its own colour in the log, e.g.
    // 0x10, 0x40, 0x80 logs as 104080.
    const unsigned char body[] = {0x78, 0x00, 0x03, 0xe8, 0x00, 0x00, 0x0b, 0xb8, 0x00, 0x00, 0x0c, 0x01, 0x00,
        0x43, 0x02, red, green, blue, 0x40, 0x00, 0x00, 0x00};
    return std::string(reinterpret_cast<const char*>(body), sizeof body);
}

// Four bytes, least significant first: 30 gives 1E 00 00 00.
std::string lengthField(std::size_t length)
{
    std::string field(4, '\0');
    for (int i = 0; i < 4; ++i) field[i] = static_cast<char>(length >> (8 * i));
    return field;
}

// The length covers the 8-byte header (three signature bytes, one version byte, four length bytes)
// plus the body: 8 + 22 = 30.
std::string uncompressedMovie(unsigned version, const std::string& body)
{
    return "FWS" + std::string(1, static_cast<char>(version)) + lengthField(8 + body.size()) + body;
}

std::string compressedMovie(unsigned version, const std::string& body)
{
    // compressBound gives the worst-case size; compress then lowers `size` to the bytes actually
    // written, and the resize trims to that.
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
        static_cast<uLong>(body.size()));
    packed.resize(size);
    // The length field keeps the unpacked 8 + body size, not the size of the packed bytes.
    return "CWS" + std::string(1, static_cast<char>(version)) + lengthField(8 + body.size()) + packed;
}

// A visible top-level window for the panel to live in.
class HostWindow {
public:
    // The predefined STATIC class needs no registration; WS_CLIPCHILDREN keeps the host's drawing
    // out of the panel's area.
    HostWindow()
        : window_(CreateWindowExA(0, "STATIC", "movie host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
              40, 40, 420, 220, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr))
    {
    }
    ~HostWindow() { DestroyWindow(window_); }
    HWND handle() const { return window_; }

private:
    HWND window_;
};

// Handles window messages until the condition holds or about five seconds have passed.
bool pumpUntil(const std::function<bool()>& condition)
{
    // The condition is checked before each pass, so one that already holds returns at once;
    // messages must be dispatched on this thread for the paint and release log lines to appear.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    return true;
}

// The log lines from the first one equal to `from` on.
std::vector<std::string> linesFrom(const CallLog& log, const std::string& from)
{
    // If `from` is absent, std::find returns end and the result is empty.
    const auto all = log.lines();
    return {std::find(all.begin(), all.end(), from), all.end()};
}

COLORREF panelColour(HWND panel)
{
    // UpdateWindow runs any pending paint before the pixel at (5, 5) is sampled.
    UpdateWindow(panel);
    const HDC dc = GetDC(panel);
    const COLORREF colour = GetPixel(dc, 5, 5);
    ReleaseDC(panel, dc);
    return colour;
}

// Members are built in declaration order, so the guard, the scratch folder and the host exist
// before the panel; destruction runs in reverse, the panel first.
class FlashPanel : public ::testing::Test {
protected:
    const FlashStateGuard guard;
    const ScratchDir dir;
    const HostWindow host;
    // The 367 x 150 size comes back in the log as "activate 367x150".
    TFlashPanel panel {host.handle(), 1104, 1, 1, 367, 150};

    std::string writeMovie(const char* name, const std::string& bytes) const
    {
        const std::string path = dir / name;
        winsys_test::writeFile(path, bytes);
        return path;
    }
};

TEST_F(FlashPanel, PlaysTheMovieInTheEmbeddedControlAndStopsIt)
{
    const RegisteredPlayer player(standInPath("9_0_0"));
    const CallLog log;
    const std::string movie = writeMovie("movie.swf", uncompressedMovie(8, movieBody(0x10, 0x40, 0x80)));

    ASSERT_EQ(panel.playMovie(movie), result::ok);
    EXPECT_TRUE(panel.hasPlayer());
    EXPECT_EQ(panel.swfFilename(), movie);
    // The full sequence from siting the control to the last verb is compared, so reordering any
    // step fails the test.
    const std::vector<std::string> expected = {"site", "verb -5", "activate 367x150", "put ScaleMode 0",
        "call SetVariable Align AlClient", "put WMode Opaque", "put Menu 0", "verb -3", "put Movie " + movie,
        "movie background 104080", "call Play", "verb -1"};
    EXPECT_EQ(linesFrom(log, "site"), expected);
    // Painting happens only while messages are pumped, and exactly one paint is expected.
    EXPECT_TRUE(pumpUntil([&] { return log.count("paint 104080") == 1; })) << "the movie's colour was not drawn";

    panel.focusPlayer();
    EXPECT_EQ(log.count("focus"), 1);

    // The same movie again changes nothing.
    const std::size_t before = log.lines().size();
    EXPECT_EQ(panel.playMovie(movie), result::ok);
    EXPECT_EQ(log.lines().size(), before);

    panel.stopMovie();
    EXPECT_FALSE(panel.hasPlayer());
    EXPECT_TRUE(panel.swfFilename().empty());
    // Only the first four lines from StopPlay on are fixed; destroy may come later, hence the pump
    // below.
    const auto stopped = linesFrom(log, "call StopPlay");
    ASSERT_GE(stopped.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(stopped.begin(), stopped.begin() + 4),
        (std::vector<std::string> {"call StopPlay", "deactivate", "close", "site none"}));
    EXPECT_TRUE(pumpUntil([&] { return log.count("destroy") >= 1; })) << "the control was not released";
    // Once stopped, the panel itself paints black at the sampled pixel.
    EXPECT_EQ(panelColour(panel.handle()), RGB(0, 0, 0)) << "a stopped movie leaves a black panel";

    // Once stopped, the same movie plays again.
    EXPECT_EQ(panel.playMovie(movie), result::ok);
    EXPECT_TRUE(panel.hasPlayer());
    // A second Play shows that a new control was made once the stop had cleared the path.
    EXPECT_EQ(log.count("call Play"), 2);
}

TEST_F(FlashPanel, CompressedMovieIsGivenToThePlayerAsItIs)
{
    const RegisteredPlayer player(standInPath("8_0_22"));
    const CallLog log;
    // A version 6 packed movie: the player gets the path and must read the zlib body itself.
    const std::string movie = writeMovie("packed.swf", compressedMovie(6, movieBody(0xc0, 0x20, 0x30)));
    ASSERT_EQ(panel.playMovie(movie), result::ok);
    EXPECT_EQ(log.count("put Movie " + movie), 1);
    EXPECT_EQ(log.count("movie background C02030"), 1) << "the player could not read the compressed movie";
    EXPECT_TRUE(pumpUntil([&] { return log.count("paint C02030") == 1; }));
}

// Refusals before any control is made: the movie itself, or a player too old for it. The path
// stays remembered, so the same path is not tried again.
TEST_F(FlashPanel, RefusedMoviesMakeNoControl)
{
    // Version 8 against player 7 is newer than the player supports; 9 and 2 lie outside the
    // accepted movie versions; the picture bytes are not a movie at all.
    const struct {
        const char* label;
        const char* build;
        std::string bytes;
        std::int32_t result;
    } cases[] = {
        {"version 8 movie, player 7", "7_0_19", uncompressedMovie(8, movieBody(1, 2, 3)), result::flashOlderThanMovie},
        {"version 9 movie", "9_0_0", uncompressedMovie(9, movieBody(1, 2, 3)), result::swfTooNew},
        {"version 2 movie", "9_0_0", uncompressedMovie(2, movieBody(1, 2, 3)), result::swfTooOld},
        {"a picture", "9_0_0", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11), result::notSwf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const FlashStateGuard caseGuard;
        const RegisteredPlayer player(standInPath(c.build));
        const CallLog log;
        // A fresh panel for each case, so no path from an earlier case is remembered.
        TFlashPanel fresh(host.handle(), 1105, 1, 1, 367, 150);
        const std::string movie = writeMovie("refused.swf", c.bytes);
        EXPECT_EQ(fresh.playMovie(movie), c.result);
        EXPECT_FALSE(fresh.hasPlayer());
        // No site line means the refusal came before any control was created.
        EXPECT_EQ(log.count("site"), 0);
        EXPECT_EQ(fresh.swfFilename(), movie);
        // Because the path is kept, the second call returns ok without trying again.
        EXPECT_EQ(fresh.playMovie(movie), result::ok) << "the same path is not tried again";
    }
    // An empty path returns ok and leaves the panel without a player or path.
    EXPECT_EQ(panel.playMovie(""), result::ok);
    EXPECT_FALSE(panel.hasPlayer());
    EXPECT_TRUE(panel.swfFilename().empty());
}

TEST_F(FlashPanel, PlayerThatCannotBeAskedOrEmbedded)
{
    const std::string movie = writeMovie("movie.swf", uncompressedMovie(6, movieBody(1, 2, 3)));
    {
        const RegisteredPlayer player(standInPath("9_0_0"));
        const ScopedEnv failing("FLASH_STAND_IN_VERSION_FAILS", "1");
        TFlashPanel fresh(host.handle(), 1105, 1, 1, 367, 150);
        // When the control cannot report its version, the panel refuses with flashRequired.
        EXPECT_EQ(fresh.playMovie(movie), result::flashRequired);
        EXPECT_FALSE(fresh.hasPlayer());
    }
    {
        const FlashStateGuard caseGuard;
        const RegisteredPlayer player(standInPath("9_0_0"));
        const ScopedEnv automationOnly("FLASH_STAND_IN_NO_EMBEDDING", "1");
        TFlashPanel fresh(host.handle(), 1105, 1, 1, 367, 150);
        // When the control cannot be embedded, the result is noFlashControl, which differs from
        // the version failure above.
        EXPECT_EQ(fresh.playMovie(movie), result::noFlashControl);
        EXPECT_FALSE(fresh.hasPlayer());
    }
}

} // namespace

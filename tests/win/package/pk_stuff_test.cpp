// TCompressor with the impborl.dll we build, loaded under Wine as the installer loads it.
#include "dcl.hpp"
#include "package/pk_stuff.h"
#include "ui/message_dialog.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the directory of the running test program with its trailing backslash, by cutting the
// module path after the last backslash. If GetModuleFileNameA fails, length is 0 and the result is
// empty. If the path has no backslash, rfind gives npos, npos + 1 wraps to 0, and the result is
// also empty.
std::string programDir()
{
    char buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, length);
    return path.substr(0, path.rfind('\\') + 1);
}

// A scratch directory holding a copy of the library as built.
struct LibraryDir {
    winsys_test::ScratchDir dir;
    // The built library sits next to the test program as impborl_under_test.dll and is copied in
    // under the name impborl.dll, which is the name TCompressor loads from the directory it is
    // given. The copy result is not checked; a failed copy shows up later as loaded being false.
    LibraryDir() { CopyFileA((programDir() + "impborl_under_test.dll").c_str(), (dir / "impborl.dll").c_str(), FALSE); }
};

Bytes fileBytes(const std::string& path)
{
    std::string s = winsys_test::readFile(path);
    return Bytes(s.begin(), s.end());
}

// Builds repetitive text of exactly size bytes from six fixed words, so it compresses well. The
// fixed seed 5 makes every run produce the same bytes. The loop can overshoot by part of a word,
// and resize trims the overshoot.
Bytes sampleText(std::size_t size)
{
    const char* words[] = {"screen ", "saver ", "install ", "data ", "file\r\n", "window "};
    std::mt19937 rng(5);
    Bytes out;
    while (out.size() < size) {
        const char* w = words[rng() % 6];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

// Fills size bytes with the low 8 bits of each mt19937 draw from seed 6. The data is reproducible
// but gives the compressor nothing to match.
Bytes sampleRandom(std::size_t size)
{
    std::mt19937 rng(6);
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// Answers the error dialogs of this process with Abort and records their texts.
class DialogAnswerer {
public:
    // The polling thread starts as soon as the object is built. thread_ is declared last, so
    // stop_, mutex_ and texts_ are already constructed when run() first touches them.
    DialogAnswerer() : thread_([this] { run(); }) {}
    // The thread sees stop_ at its next loop check, so joining waits at most one pass plus one 30
    // ms sleep.
    ~DialogAnswerer()
    {
        stop_ = true;
        thread_.join();
    }
    // Returns a copy taken under the lock, so the caller can read it while the poller may still be
    // appending.
    std::vector<std::string> texts()
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    // EnumWindows callback that keeps only top-level windows of this process that are visible,
    // enabled, captioned exactly "Error" and have an Abort button. It returns TRUE so enumeration
    // goes on over every window.
    static BOOL CALLBACK visit(HWND window, LPARAM param)
    {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char caption[64] = {};
        GetWindowTextA(window, caption, sizeof caption);
        if (owner == GetCurrentProcessId() && IsWindowVisible(window) && IsWindowEnabled(window) &&
            std::string(caption) == "Error" && GetDlgItem(window, IDABORT))
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
    }
    // Handles are collected first and dialogs are acted on afterwards, so no dialog closes while
    // EnumWindows is still walking the list. Each dialog's text is read before the simulated Abort
    // click, because the click can end the dialog. SendMessageA waits until the dialog has handled
    // the click.
    void run()
    {
        while (!stop_) {
            std::vector<HWND> found;
            EnumWindows(visit, reinterpret_cast<LPARAM>(&found));
            for (HWND dialog : found) {
                char text[1024] = {};
                GetDlgItemTextA(dialog, ui::kDialogTextId, text, sizeof text);
                {
                    std::lock_guard lock(mutex_);
                    texts_.push_back(text);
                }
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDABORT, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDABORT)));
            }
            Sleep(30);
        }
    }

    // Atomic because the test thread writes it and the poller reads it.
    std::atomic<bool> stop_{false};
    // Guards texts_, which both threads use.
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::thread thread_;
};

// Each case is compressed with dcl::implodeBuffer and expanded through the built library. The case
// then checks the output bytes, the CRC and that the compressor's input buffer is left empty.
TEST(TCompressor, ExpandsStreamsOfEverySettingAndKeepsTheCrc)
{
    LibraryDir lib;
    TCompressor compressor(lib.dir.path());
    ASSERT_TRUE(compressor.loaded);
    struct Case {
        const char* name;
        Bytes data;
        dcl::ImplodeOptions options;
    };
    // The third field of ImplodeOptions is a dictionary size of 1024 or 2048, so both sizes are
    // covered alongside the default {}. The one-byte and empty cases cover the smallest streams.
    const Case cases[] = {
        {"text, several write calls", sampleText(300000), {}},
        {"text, coded literals, small dictionary", sampleText(50000), {dcl::LiteralMode::ascii, 1024, false}},
        {"random bytes", sampleRandom(70000), {dcl::LiteralMode::binary, 2048, true}},
        {"one byte", Bytes{0x42}, {}},
        {"empty", Bytes{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = dcl::implodeBuffer(c.data, c.options);
        // The same target is reused for every case. A longer leftover from an earlier case would
        // fail the comparison unless expandToFile replaces the file.
        const std::string target = lib.dir / "out.bin";
        EXPECT_EQ(compressor.expandToFile(target, stream.data(), stream.size()), 0);
        EXPECT_TRUE(fileBytes(target) == c.data);
        // outputCrc is compared with the complement of dcl::crc32, so it holds the running value
        // before the final inversion.
        EXPECT_EQ(compressor.outputCrc, ~dcl::crc32(c.data));
        EXPECT_TRUE(compressor.inputStream.bytes.empty());
    }
}

// A fixed 8-byte stream whose 13-byte result is known checks the library against input that does
// not come from dcl::implodeBuffer.
TEST(TCompressor, PublishedExampleStream)
{
    LibraryDir lib;
    TCompressor compressor(lib.dir.path());
    ASSERT_TRUE(compressor.loaded);
    const std::uint8_t stream[] = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
    EXPECT_EQ(compressor.expandToFile(lib.dir / "aiai.txt", stream, sizeof stream), 0);
    EXPECT_EQ(winsys_test::readFile(lib.dir / "aiai.txt"), "AIAIAIAIAIAIA");
}

TEST(TCompressor, ReplacesAnExistingFile)
{
    LibraryDir lib;
    TCompressor compressor(lib.dir.path());
    // The 5000-byte old file is much longer than the 100 bytes written. Writing in place without
    // truncating would leave stale trailing bytes and fail the comparison.
    winsys_test::writeFile(lib.dir / "old.txt", std::string(5000, 'o'));
    const Bytes data = sampleText(100);
    const Bytes stream = dcl::implodeBuffer(data);
    EXPECT_EQ(compressor.expandToFile(lib.dir / "old.txt", stream.data(), stream.size()), 0);
    EXPECT_TRUE(fileBytes(lib.dir / "old.txt") == data);
}

TEST(TCompressor, NotLoadedWithoutTheLibraryOrItsExports)
{
    winsys_test::ScratchDir empty;
    EXPECT_FALSE(TCompressor(empty.path()).loaded);

    // A real DLL without the three exports.
    winsys_test::ScratchDir other;
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    // version.dll is a valid library that lacks the exports TCompressor needs. After the failed
    // lookup, the handle and explodeProc must both be cleared, not left half set.
    ASSERT_TRUE(CopyFileA((std::string(system) + "\\version.dll").c_str(), (other / "impborl.dll").c_str(), FALSE));
    TCompressor wrong(other.path());
    EXPECT_FALSE(wrong.loaded);
    EXPECT_FALSE(wrong.libraryHandle);
    EXPECT_EQ(wrong.explodeProc, nullptr);

    // Not a DLL at all.
    winsys_test::ScratchDir junk;
    winsys_test::writeFile(junk / "impborl.dll", "not a library");
    EXPECT_FALSE(TCompressor(junk.path()).loaded);
}

// Half a stream still returns 0: the file holds a strict prefix of the original text. Four
// arbitrary bytes still create the file, but it is empty.
TEST(TCompressor, MalformedStreamWritesAShortFileWithoutError)
{
    LibraryDir lib;
    TCompressor compressor(lib.dir.path());
    const Bytes data = sampleText(20000);
    Bytes stream = dcl::implodeBuffer(data);
    stream.resize(stream.size() / 2);
    EXPECT_EQ(compressor.expandToFile(lib.dir / "cut.bin", stream.data(), stream.size()), 0);
    const Bytes written = fileBytes(lib.dir / "cut.bin");
    EXPECT_LT(written.size(), data.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), data.begin()));

    const std::uint8_t garbage[] = {0x07, 0x09, 0x13, 0x37};
    EXPECT_EQ(compressor.expandToFile(lib.dir / "garbage.bin", garbage, sizeof garbage), 0);
    EXPECT_TRUE(winsys_test::exists(lib.dir / "garbage.bin"));
    EXPECT_TRUE(fileBytes(lib.dir / "garbage.bin").empty());
}

// The target's directory does not exist, so the file cannot be created. The library shows an Error
// dialog, which the answerer ends with Abort. The system code is then returned, and the dialog
// text is the fixed prefix followed by further detail.
TEST(TCompressor, FileErrorIsShownAndReturned)
{
    LibraryDir lib;
    TCompressor compressor(lib.dir.path());
    const Bytes stream = dcl::implodeBuffer(sampleText(100));
    DialogAnswerer answerer;
    EXPECT_EQ(compressor.expandToFile(lib.dir / "missing\\out.bin", stream.data(), stream.size()),
              ERROR_PATH_NOT_FOUND);
    const std::vector<std::string> texts = answerer.texts();
    ASSERT_EQ(texts.size(), 1u);
    // rfind(prefix, 0) == 0 is the starts-with test: it only looks for a match at position 0.
    EXPECT_EQ(texts[0].rfind("Zip Error: Problem expanding data in memory. \r\n\r\n", 0), 0u) << texts[0];
    EXPECT_GT(texts[0].size(), std::strlen("Zip Error: Problem expanding data in memory. \r\n\r\n"));
}

TEST(ImportedLibrary, ExportsTheLibraryNamesOnly)
{
    LibraryDir lib;
    ui::ModuleHandle module(LoadLibraryA((lib.dir / "impborl.dll").c_str()));
    ASSERT_TRUE(module);
    // Only the underscore-prefixed names are exported. The plain names and dclExplode must not
    // resolve.
    for (const char* name : {"_implode", "_explode", "_crc32"})
        EXPECT_NE(GetProcAddress(module.get(), name), nullptr) << name;
    for (const char* name : {"implode", "explode", "crc32", "dclExplode"})
        EXPECT_EQ(GetProcAddress(module.get(), name), nullptr) << name;
    auto crc = reinterpret_cast<TCompressor::Crc32Proc>(reinterpret_cast<void*>(GetProcAddress(module.get(), "_crc32")));
    char check[] = "123456789";
    unsigned int size = 9;
    // The CRC starts from all ones and the caller complements the result. This gives the standard
    // CRC-32 check value for "123456789".
    unsigned long start = 0xFFFFFFFFu;
    EXPECT_EQ(~static_cast<std::uint32_t>(crc(check, &size, &start)), 0xCBF43926u);
}

} // namespace

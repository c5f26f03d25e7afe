// The log's lines: one per event with its time and run id, messages escaped onto one line, ANSI
// text as UTF-8, and registry keys named with their view.
#include "base/install_log.h"
#include "base/system_library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

namespace {

// Reads in 4096-byte chunks until ReadFile fails or returns zero bytes at end of file; a file that
// cannot be opened gives an empty string.
std::string readWhole(const std::string& path)
{
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// Backslashes are doubled, so a literal backslash-n in the text stays distinct from an escaped
// break; CRLF, a lone LF and a lone CR each become a single escaped n.
TEST(InstallLog, EscapesBackslashesAndLineBreaksOfMessages)
{
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\Temp\\x.log", "C:\\\\Temp\\\\x.log"},
        {"one\r\ntwo", "one\\ntwo"},
        {"one\ntwo\rthree", "one\\ntwo\\nthree"},
        {"end\r\n\r\n", "end\\n\\n"},
        {"\\n stays apart from a break\r\n", "\\\\n stays apart from a break\\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(install_log::escaped(c.text), c.escaped) << c.text;
}

// The prefix's ANSI code page is 1252 (Wine's default for an English locale).
TEST(InstallLog, ConvertsAnsiTextToUtf8)
{
    // The assert stops the test on another code page, because the expected bytes below hold only
    // for 1252.
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(install_log::utf8FromAnsi("plain ASCII"), "plain ASCII");
    // In 1252, 0xE9 is e with an acute accent, which UTF-8 writes as the two bytes C3 A9.
    EXPECT_EQ(install_log::utf8FromAnsi("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(install_log::utf8FromAnsi("\x80 5"), "\xE2\x82\xAC 5"); // the euro sign
    EXPECT_EQ(install_log::utf8FromAnsi(""), "");
}

TEST(InstallLog, NamesTheRegistryViewOfTheMachineKey)
{
    // Only the machine key gets a view suffix, and only when the process runs under WOW64.
    const std::string view = runningUnderWow64() ? " [32-bit view]" : "";
    EXPECT_EQ(install_log::keyName(HKEY_LOCAL_MACHINE, "Software\\X"), "HKLM\\Software\\X" + view);
    EXPECT_EQ(install_log::keyName(HKEY_CURRENT_USER, "Software\\X"), "HKCU\\Software\\X");
}

TEST(InstallLog, WritesOneLinePerEventWithTimeAndRunId)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + "install_log_test.log";
    // A leftover file from an earlier run is removed, so the file holds only this run's lines.
    DeleteFileA(path.c_str());
    install_log::start(path);
    install_log::note("file written", "C:\\a b\\caf\xE9.txt");
    // Passing false makes the log record the message as not shown, with its caption in
    // parentheses.
    install_log::message("Error", "First line.\r\n\r\nC:\\path", false);
    install_log::step("work folder", -608);
    install_log::line("a stray\r\nbreak");
    install_log::start("");
    const std::string text = readWhole(path);
    DeleteFileA(path.c_str());

    // Each line carries the process id in brackets after its time.
    const std::string id = "[" + std::to_string(GetCurrentProcessId()) + "] ";
    const std::string expected[] = {
        id + "file written: C:\\a b\\caf\xC3\xA9.txt",
        id + "message not shown (Error): First line.\\n\\nC:\\\\path",
        id + "step work folder: -608",
        id + "a stray\\nbreak",
    };
    // The prefix is a date, a time with milliseconds and one space: 10 + 1 + 12 + 1 = 24
    // characters, which is why lines are split at 24.
    const std::regex time(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    std::size_t at = 0;
    for (const std::string& line : expected) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << text;
        const std::string got = text.substr(at, end - at);
        ASSERT_GE(got.size(), 24u) << got;
        EXPECT_TRUE(std::regex_match(got.substr(0, 24), time)) << got;
        EXPECT_EQ(got.substr(24), line);
        // Lines end in CRLF, so the search resumes two bytes past each break.
        at = end + 2;
    }
    // Stopping exactly at the end of the text proves that no fifth line was written.
    EXPECT_EQ(at, text.size()) << "more lines than events:\n" << text;
}

} // namespace

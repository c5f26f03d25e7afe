// Deletion at restart: the running engine's name for it, and wininit.ini's update.
#include "restart_deletion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace {

std::string lower(std::string text)
{
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The size check comes first so the compare start cannot underflow: a 3-character text never
// matches a 4-character end such as ".scr".
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns the named folder under the user's temp directory with a trailing backslash, so callers
// append file names directly; CreateDirectoryA failing because the folder already exists is
// ignored, and the folder is reused.
std::string tempDir(const char* name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + name + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// Reads the whole file in 512-byte blocks; a file that cannot be opened yields an empty string, so
// it compares unequal to any expected non-empty text.
std::string readAll(const std::string& path)
{
    std::string text;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char block[512];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
    CloseHandle(file);
    return text;
}

// CREATE_ALWAYS empties an existing file, so each call replaces the whole content; ASSERT_NE
// returns from this void helper only, and the calling test goes on.
void writeAll(const std::string& path, const std::string& text)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Plain entry names without . and .., so a test can compare a directory to an exact set; a missing
// directory gives an empty set.
std::set<std::string> namesIn(const std::string& dir)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA entry{};
    const HANDLE listing = FindFirstFileA((dir + "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return names;
}

// Deletes only the files one level down, then the directory; RemoveDirectoryA fails without a
// report if anything is left.
void removeDir(const std::string& dir)
{
    for (const std::string& name : namesIn(dir)) DeleteFileA((dir + name).c_str());
    RemoveDirectoryA(dir.c_str());
}

// No saver's file name ("<title>.scr", "<title> dir") can be a removal name, and the control
// panel lists none: neither its long nor its short extension is .scr.
TEST(RestartDeletion, TheRemovalNameIsNoSaversAndNoScr)
{
    // Each name is created as a real file, because the 8.3 short name Windows gives it can only be
    // read from an existing file.
    const std::string dir = tempDir("Removal Names");
    std::set<std::string> seen;
    // The seeds cover zero, one, all bits set and only the low half set, so names from edge values
    // must also differ from each other.
    for (const DWORD seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x0000FFFFu}) {
        const std::string name = engine::removalName(seed);
        SCOPED_TRACE(name);
        // insert(...).second is false when an earlier seed already produced this name.
        EXPECT_TRUE(seen.insert(name).second) << "the same name for another seed";
        EXPECT_FALSE(endsWith(lower(name), ".scr"));
        EXPECT_FALSE(endsWith(lower(name), " dir"));
        // The set also holds a space, which rules out the "<title> dir" form together with every
        // path and wildcard character.
        EXPECT_EQ(name.find_first_of("\\/:*?\"<>| "), std::string::npos);
        const std::string path = dir + name;
        writeAll(path, "engine");
        char shortPath[MAX_PATH] = {};
        // GetShortPathNameA returns 0 on failure, which would leave shortPath empty and the next
        // check meaningless, hence the fatal assertion.
        ASSERT_GT(GetShortPathNameA(path.c_str(), shortPath, MAX_PATH), 0u);
        EXPECT_FALSE(endsWith(lower(shortPath), ".scr")) << shortPath;
        DeleteFileA(path.c_str());
    }
    removeDir(dir);
}

TEST(RestartDeletion, MovesAFileAsideInItsOwnDirectory)
{
    const std::string dir = tempDir("Move Aside");
    const std::string engine = dir + "Tide Pool.scr";
    writeAll(engine, "engine");
    // The returned path must start with dir and hold no further backslash, so the file stays in
    // the same folder; the old name must be free and the content unchanged.
    const std::string aside = engine::moveAside(engine);
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.substr(0, dir.size()), dir);
    EXPECT_EQ(aside.find('\\', dir.size()), std::string::npos);
    EXPECT_EQ(GetFileAttributesA(engine.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(readAll(aside), "engine");
    // A saver installed again takes the name; the one moved aside is another file.
    writeAll(engine, "new engine");
    // Writing a new file under the old name leaves the moved content as it was, so the two are
    // separate files.
    EXPECT_EQ(readAll(aside), "engine");
    removeDir(dir);
}

TEST(RestartDeletion, TheDeletionLineJoinsTheRenameSectionAndKeepsEveryOtherLine)
{
    // Each pair is the ini text before and the exact text after, compared byte for byte, so the
    // CRLF endings count.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[rename]\r\nNUL=C:\\WINDOWS\\SYSTEM\\X.TMP\r\n"},
        {"[rename]\r\nNUL=C:\\OTHER\\OLD.DLL\r\n",
         "[rename]\r\nNUL=C:\\OTHER\\OLD.DLL\r\nNUL=C:\\WINDOWS\\SYSTEM\\X.TMP\r\n"},
        {"[Rename]\r\nC:\\A.DLL=C:\\A.NEW\r\n[other]\r\nkey=1\r\n",
         "[Rename]\r\nC:\\A.DLL=C:\\A.NEW\r\nNUL=C:\\WINDOWS\\SYSTEM\\X.TMP\r\n[other]\r\nkey=1\r\n"},
        {"[other]\r\nkey=1", "[other]\r\nkey=1\r\n[rename]\r\nNUL=C:\\WINDOWS\\SYSTEM\\X.TMP\r\n"},
        {"; not a [rename]\r\n", "; not a [rename]\r\n[rename]\r\nNUL=C:\\WINDOWS\\SYSTEM\\X.TMP\r\n"},
    };
    // In order: empty input gains a new section; an existing section gets the line at its end;
    // [Rename] matches in any case and the line goes before the next section; a last line without
    // CRLF gets one before a section is appended; a comment that mentions [rename] is not a
    // section.
    for (const auto& c : cases) {
        EXPECT_EQ(engine::withDeletionLine(c.before, "C:\\WINDOWS\\SYSTEM\\X.TMP"), c.after) << c.before;
    }
}

// The file index is the same after a file is cut short and rewritten, but differs for a new file
// renamed over it; if the open fails, info stays zero-initialised and {0, 0} is returned.
std::pair<DWORD, DWORD> fileIndex(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return {info.nFileIndexHigh, info.nFileIndexLow};
}

// A new file renamed into place (another file index), never the old one cut short and written
// again; no work file left beside it.
TEST(RestartDeletion, WininitIsWrittenAsANewFileRenamedIntoPlace)
{
    const std::string dir = tempDir("Wininit Update");
    const std::string wininit = dir + "wininit.ini";
    writeAll(wininit, "[rename]\r\nNUL=C:\\OTHER\\OLD.DLL\r\n");
    // Taken before the update so the later comparison can tell a replaced file from an edited one.
    const auto before = fileIndex(wininit);
    ASSERT_TRUE(engine::addWininitDeletion(wininit, "C:\\WINDOWS\\SYSTEM\\X.TMP"));
    EXPECT_EQ(readAll(wininit), "[rename]\r\nNUL=C:\\OTHER\\OLD.DLL\r\nNUL=C:\\WINDOWS\\SYSTEM\\X.TMP\r\n");
    EXPECT_NE(fileIndex(wininit), before) << "rewritten in place";
    // Only wininit.ini may remain, so any work file used for the rename must be gone.
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"wininit.ini"});
    // Where there is none yet, one is made.
    DeleteFileA(wininit.c_str());
    // With no existing file the call must still succeed and write just the section header and the
    // one line.
    ASSERT_TRUE(engine::addWininitDeletion(wininit, "C:\\WINDOWS\\SYSTEM\\X.TMP"));
    EXPECT_EQ(readAll(wininit), "[rename]\r\nNUL=C:\\WINDOWS\\SYSTEM\\X.TMP\r\n");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"wininit.ini"});
    removeDir(dir);
}

} // namespace

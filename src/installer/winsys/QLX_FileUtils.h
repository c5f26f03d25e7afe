// File-system operations of the installer: system directories, the unique work directory,
// forced and repeated deletion, tree deletion and creation, forced copying, file versions.
#pragma once

#include <cstdint>
#include <string>

// Result codes produced here (0 is success; positive values are system error numbers).
inline constexpr int32_t kResultDirRemoveFailed = -1; // a directory could not be removed
inline constexpr int32_t kResultFileInUse = -32; // a file (not a .scr) cannot be deleted
inline constexpr int32_t kResultSaverInUse = -38; // a screen saver engine (.scr) cannot be deleted

bool fileExists(const std::string& path); // a file (not a directory) is at path
bool directoryExists(const std::string& path); // a directory is at path

// A junction, directory symbolic link or mount point: a walk that deletes or moves removes or
// renames such a directory as itself and never enters it, whether it is the walk's root or inside.
inline bool isDirectoryLink(unsigned long attributes)
{
    constexpr unsigned long directory = 0x10; // FILE_ATTRIBUTE_DIRECTORY
    constexpr unsigned long reparsePoint = 0x400; // FILE_ATTRIBUTE_REPARSE_POINT
    return attributes != 0xFFFFFFFFul && (attributes & directory) && (attributes & reparsePoint);
}

// The same for the directory at path (with or without its final backslash): a walk's root.
bool isDirectoryLinkAt(const std::string& path);

// The WINDIR environment value with a final backslash.
std::string getWindowsDir();

// The system directory, with a final backslash: as the system reports it, except for a 32-bit
// program on 64-bit Windows, which gets SysWOW64, where its system files really are.
std::string getSystemDir();

struct UniqueDirResult {
    int32_t result = 0;
    std::string path; // on success the new directory with a final backslash
};

// The folder work directories are made in: TEMP, or the system's temporary folder when TEMP is
// unset or empty; with a final backslash.
std::string tempFolder();

// Creates TEMP\<prefix><n> for the first n in 1..1000 that can be made as a new directory, with
// the work directory's access list (work_dir_access.h).
UniqueDirResult makeUniqueTempDir(const std::string& prefix);

// Deletes a file, clearing read-only, hidden and system when a plain delete fails.
// 0 (also when no file is there) or kResultFileInUse.
int32_t deleteFileForced(const std::string& path);

// deleteFileForced tried up to attempts times without pause. 0, kResultFileInUse,
// kResultSaverInUse (path ends in .scr, any case) or kResultDirRemoveFailed (no attempt made).
int32_t deleteFileRetrying(const std::string& path, int attempts);

// Deletes dir (ending with a backslash) and everything in it that can be deleted, going on past
// files in use; a dir that is itself a directory link is removed as the link alone. 0 (also for
// a missing directory), the code of the first file in dir that could not be deleted, or
// kResultDirRemoveFailed.
int32_t deleteDirTree(const std::string& dir);

// Creates dir and every missing parent; failures are ignored.
void createDirectoryTree(const std::string& dir);

// Copies source over destination, first clearing attributes that would block the copy
// (on both files). True when the copy succeeded.
bool copyFileForced(const std::string& source, const std::string& destination);

// What is left of the open file from its read position to its end (as far as it could be read).
std::string readRestOfFile(void* file);

// The size of the file at path, or -1 when there is none (or it is a directory).
std::int64_t fileSizeOf(const std::string& path);

// The bytes of the files under dir (with or without its final backslash), its folders included;
// links are not followed. 0 for a directory that is missing or a link itself.
std::uint64_t treeBytes(const std::string& dir);

// What the file's version resource says for the list of installed programs: the file version as
// "a.b.c.d" and the company name; either is empty when the file does not say.
struct FileVersionText {
    std::string version;
    std::string company;
};
FileVersionText readFileVersionText(const std::string& path);

// Major (a) and release (c) of the file version a.b.c.d in the file's version resource.
// Leaves both as they are when the file has no readable version resource.
void getFileVersion(const std::string& path, int32_t& major, int32_t& release);

// For end-to-end cases about failed installs: damaged copies of a test installer, a quiet run that
// answers every dialog, and a record of what a run left in TEMP, the system directory, system.ini
// and the registry.
#pragma once

#include "datafile_format.h"
#include "package_format.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace outcome {

// The bytes of an installer with its package table decoded, to be edited and written back.
class InstallerImage {
public:
    explicit InstallerImage(const std::string& path);

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    format::PackageTable& table() { return table_; }
    // The bytes of one slot's extent (a stored entry's file, or a compressed entry's stream).
    std::uint8_t* entryData(format::Slot slot);
    std::size_t entrySize(format::Slot slot) const;
    // The stored data file's member with this 1-based number: its index record, edited in place
    // by edit, and the offset of its data inside the installer.
    void editMember(int number, const std::function<void(format::DataFileIndexRecord&)>& edit);
    void editMemberHeader(int number, const std::function<void(format::MemberHeader&)>& edit);
    std::size_t memberDataOffset(int number);

    // What save does with the packer's checksum trailer: a new one for the edited bytes, the old
    // one (so that the edit shows as damage), or none (as in an installer made by hand).
    enum class Checksum { reseal, keep, strip };
    // Writes the bytes with the table put back.
    void save(const std::string& path, Checksum checksum = Checksum::reseal);

private:
    std::uint8_t* indexRecord(int number);

    std::vector<std::uint8_t> bytes_;
    std::uint32_t packageOffset_ = 0;
    format::PackageTable table_;
};

struct DialogSeen {
    std::string caption;
    std::string text;
};

struct Run {
    std::optional<DWORD> exitCode; // nothing when the program did not end in time
    std::vector<DialogSeen> dialogs;
    std::int32_t code() const { return static_cast<std::int32_t>(exitCode.value_or(0xDEADBEEF)); }
};

// Starts program with arguments and answers every error or information dialog it shows, until it
// ends or timeout passes (then it is killed).
Run runAnsweringDialogs(const std::string& program, const std::string& arguments, DWORD timeoutMs = 90000);

// Every path under root (relative, directories ending with "\"), with file sizes.
std::map<std::string, std::uint64_t> treeOf(const std::string& root);

// What an install could change: TEMP's tree, the system directory's tree, the screen saver line
// of system.ini and the uninstall keys of a saver title.
struct SystemState {
    std::map<std::string, std::uint64_t> temp;
    std::map<std::string, std::uint64_t> system;
    std::string screenSaver;
    bool uninstallEntry = false;

    static SystemState capture(const std::string& tempDir, const std::string& saverTitle);
};

// Lines that tell what differs between two trees ("+ added", "- removed", "~ changed size").
std::vector<std::string> differences(const std::map<std::string, std::uint64_t>& before,
                                     const std::map<std::string, std::uint64_t>& after);

std::string systemDir(); // with final backslash

} // namespace outcome

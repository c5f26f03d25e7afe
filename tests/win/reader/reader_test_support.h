// Helpers for the package reader tests: a private install layout per test, builders of small
// packages and data files from the format library's encoders, and a watcher that answers the
// dialogs the code under test shows, recording their texts.
#pragma once

#include "datafile_format.h"
#include "package_format.h"
#include "winsys_test_support.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace reader_test {

std::string bytesOf(std::size_t size, unsigned seed); // varied content that compresses somewhat
std::string implode(const std::string& data);
std::string libraryBytes();                           // impborl.dll as built, copied beside the tests
std::string testProgramDir();

// A package: a stub of `offset` bytes, the header and table, then the entries' data in slot order.
// layout() fills the table's extents and sizes; a test may then change `table` before bytes().
class PackageBuilder {
public:
    PackageBuilder();
    void set(std::size_t slot, const std::string& name, std::int32_t kind, const std::string& content,
             bool compressed = false);
    void clear(std::size_t slot);
    void layout();
    std::string bytes() const;

    std::uint32_t offset = 4096;
    format::PackageTable table;

private:
    std::array<std::string, format::kSlotCount> stored_;
    std::array<std::string, format::kSlotCount> contents_;
};

struct MemberPlan {
    std::string name;
    std::string content;
    bool compressed = false;
    std::uint8_t type = 0;
};

// A data file. layout() fills the index records and member headers; a test may change them.
class DataFileBuilder {
public:
    explicit DataFileBuilder(std::vector<MemberPlan> members, std::int32_t installerMode = 8);
    void layout();
    std::string bytes() const;

    format::DataFileHeader header;
    std::vector<format::DataFileIndexRecord> records;
    std::vector<format::MemberHeader> memberHeaders;

private:
    std::vector<MemberPlan> members_;
    std::vector<std::string> stored_;
};

struct SeenDialog {
    std::string caption;
    std::string text;
};

// Answers every dialog of this process (Abort, else OK) while it lives.
class DialogAnswerer {
public:
    DialogAnswerer();
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    std::vector<SeenDialog> seen() const;
    void clear();

private:
    void run();
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<SeenDialog> seen_;
    std::thread thread_;
};

// Directories of one test under a scratch root: work (WorkDir), sys (SystemDir), the saver's data
// directory inside sys, and "outside", where sentinel files must stay untouched. installPaths()
// and the reader's state are set for them and reset afterwards.
class Layout {
public:
    Layout();
    ~Layout();
    std::string root() const { return scratch_.path(); }
    std::string work() const;
    std::string sys() const;
    std::string dataDir() const;
    std::string outside() const;
    // A sentinel file in "outside" with known content.
    std::string sentinel(const std::string& name);
    bool sentinelIntact(const std::string& name) const;
    // Names of the files directly in a directory.
    static std::vector<std::string> filesIn(const std::string& dir);

private:
    winsys_test::ScratchDir scratch_;
};

} // namespace reader_test

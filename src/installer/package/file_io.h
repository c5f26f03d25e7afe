// Byte files as the package and data file readers use them: opened for one operation, read and
// written in exact amounts, every failure given back as a result code (a system error number, or
// 100 / 101 for a short read / write) for the caller to report.
#pragma once

#include "ui/win_handle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace package {

// A file opened for reading, shared with other readers.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    // 0 when the file is open, else why opening failed.
    std::int32_t error() const { return error_; }
    const std::string& path() const { return path_; }
    // 0 or the failure; size is set on success.
    std::int32_t size(std::int64_t& size) const;
    std::int32_t seek(std::int64_t position);
    // Reads exactly size bytes; fewer is 100.
    std::int32_t read(void* buffer, std::size_t size);
    // Reads up to size bytes into got (fewer only at the end of the file).
    std::int32_t readSome(void* buffer, std::size_t size, std::size_t& got);
    std::int32_t close();

private:
    std::string path_;
    ui::FileHandle handle_;
    std::int32_t error_ = 0;
};

// A file created for writing, replacing any file of that name; nobody else may open it meanwhile,
// or, with readersAllowed, only to read.
class OutputFile {
public:
    explicit OutputFile(const std::string& path, bool readersAllowed = false);
    // 0 when the file is open, else why creating it failed.
    std::int32_t error() const { return error_; }
    // Writes exactly size bytes; fewer is 101.
    std::int32_t write(const void* data, std::size_t size);
    // Closes the file; 0 or the failure to flush.
    std::int32_t close();
    // Gives up the open file to the caller, who then owns it.
    HANDLE release() { return handle_.release(); }

private:
    ui::FileHandle handle_;
    std::int32_t error_ = 0;
};

// How a step over files ended: a file-layer failure, which the caller reports as such, or the
// step's own result.
struct StepEnd {
    std::int32_t fileError = 0;
    std::int32_t result = 0;
};

} // namespace package

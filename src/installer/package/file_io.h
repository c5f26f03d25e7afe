// Byte files as the package and data file readers use them: opened for one operation, read and
// written in exact amounts, every failure raised as a FileError carrying its result code.
#pragma once

#include "ui/win_handle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace package {

// A failure of the file layer: a system error number, or 100 / 101 for a short read / write.
struct FileError {
    std::int32_t code;
};

// A file opened for reading, shared with other readers.
class InputFile {
public:
    explicit InputFile(const std::string& path); // throws FileError
    const std::string& path() const { return path_; }
    std::int64_t size() const;                   // throws FileError
    void seek(std::int64_t position);            // throws FileError
    // Reads exactly size bytes; fewer is FileError 100.
    void read(void* buffer, std::size_t size);
    // Reads up to size bytes; returns how many arrived (fewer only at the end of the file).
    std::size_t readSome(void* buffer, std::size_t size);
    // Closes the file; a failure is a FileError.
    void close();

private:
    std::string path_;
    ui::FileHandle handle_;
};

// A file created for writing, replacing any file of that name.
class OutputFile {
public:
    explicit OutputFile(const std::string& path); // throws FileError
    // Writes exactly size bytes; fewer is FileError 101.
    void write(const void* data, std::size_t size);
    // Closes the file; a failure to flush is a FileError.
    void close();

private:
    ui::FileHandle handle_;
};

// The size of the file at path, or -1 when there is none.
std::int64_t fileSizeOf(const std::string& path);

} // namespace package

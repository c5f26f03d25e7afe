// Whole-file reading and writing.
#include "file_io.h"

#include "native_text.h"
#include "tool_error.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace sspack {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::error_code ec;
    // The error code is ignored: if the test fails, the code goes on to open the file, and that
    // open reports the problem.
    if (fs::is_directory(path, ec))
        throw ToolError(nativeText(path) + ": is a directory, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError(nativeText(path) + ": cannot open: " + std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    // The last, partial chunk makes read fail but still sets gcount, so it is kept; the loop ends
    // when no bytes were read.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    // Only bad() means a real read error; reaching the end of the file sets eof and fail, which
    // are expected here.
    if (in.bad())
        throw ToolError(nativeText(path) + ": read error");
    return bytes;
}

void writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    fs::path temporary = path;
    // The temporary file sits beside the target, in the same folder, so the rename below replaces
    // the target in one step.
    temporary += ".sspack-tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw ToolError(nativeText(path) + ": cannot create: " + std::strerror(errno));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes flush errors visible, since close flushes the buffered
        // bytes.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw ToolError(nativeText(path) + ": write error (disk full?)");
        }
    }
    std::error_code ec;
    // std::filesystem::rename replaces an existing target; on failure the temporary file is
    // removed and the old file is kept.
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw ToolError(nativeText(path) + ": cannot replace: " + ec.message());
    }
}

} // namespace sspack

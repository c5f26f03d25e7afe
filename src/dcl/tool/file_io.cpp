// Whole-file reading and replace-on-success writing for the dcl tool.
#include "file_io.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace dcltool {
namespace {

std::string describe(const std::string& what, const std::filesystem::path& path) {
    // Reads errno when called, so callers clear it before the operation that may fail and build
    // the message before anything else can change it.
    return what + " '" + path.string() + "': " + std::strerror(errno);
}

}  // namespace

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The error code goes unchecked: a path that cannot be examined falls through to the open,
    // which reports the failure.
    if (std::filesystem::is_directory(path, ec)) throw FileError("cannot read '" + path.string() + "': is a directory");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(describe("cannot open", path));
    std::vector<std::uint8_t> data;
    char buffer[1 << 16];
    // The last short read sets fail as well as eof, but its gcount bytes are still kept; bad()
    // alone tells a read error from the end of the file.
    while (in) {
        in.read(buffer, sizeof buffer);
        data.insert(data.end(), buffer, buffer + in.gcount());
    }
    if (in.bad()) throw FileError(describe("cannot read", path));
    return data;
}

void writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    std::filesystem::path temp = path;
    temp += ".part";
    {
        errno = 0;
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw FileError(describe("cannot create", temp));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // close() flushes, so a write error that only shows up at the flush is caught by the check
        // below.
        out.close();
        if (!out) {
            // The message is built before remove, which may change errno.
            std::string message = describe("cannot write", temp);
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw FileError(message);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw FileError("cannot replace '" + path.string() + "': " + ec.message());
    }
}

}  // namespace dcltool

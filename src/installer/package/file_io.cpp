// Byte file access over the Win32 file API.
#include "package/file_io.h"

#include "base/install_log.h"
#include "base/result_codes.h"

#include <windows.h>

#include <algorithm>

namespace package {

namespace {

std::int32_t lastError()
{
    const DWORD code = GetLastError();
    // A failure without an error number must still not pass for success.
    return code != 0 ? static_cast<std::int32_t>(code) : static_cast<std::int32_t>(ERROR_GEN_FAILURE);
}

// ReadFile and WriteFile take at most a DWORD at a time.
constexpr std::size_t kMaxTransfer = 1u << 30;

// The handle is released from the wrapper before CloseHandle, so a failed close is never retried
// by the wrapper. A handle already closed or never opened gives 0, so closing twice is harmless.
std::int32_t closeHandle(ui::FileHandle& handle)
{
    if (handle && !CloseHandle(handle.release()))
        return lastError();
    return 0;
}

} // namespace

InputFile::InputFile(const std::string& path)
    : path_(path), handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr))
{
    // error_ keeps why opening failed; callers check error() before any other call.
    if (!handle_)
        error_ = lastError();
}

std::int32_t InputFile::size(std::int64_t& size) const
{
    DWORD high = 0;
    const DWORD low = GetFileSize(handle_.get(), &high);
    // A low part of INVALID_FILE_SIZE can be a real size, so only a set error number marks a
    // failure.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return lastError();
    // For example, high 1 and low 0x10 give 4294967312 bytes.
    size = (std::int64_t(high) << 32) | low;
    return 0;
}

std::int32_t InputFile::seek(std::int64_t position)
{
    // The position is split into two 32-bit halves: 0x100000005 becomes high 1 and low 5. The same
    // ambiguity as in size() makes GetLastError decide.
    LONG high = static_cast<LONG>(position >> 32);
    if (SetFilePointer(handle_.get(), static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return lastError();
    return 0;
}

std::int32_t InputFile::readSome(void* buffer, std::size_t size, std::size_t& got)
{
    auto* out = static_cast<char*>(buffer);
    got = 0;
    // Large requests go in pieces of at most kMaxTransfer: 3 GiB takes three reads. A read of 0
    // bytes is the end of the file and ends the loop with got below size, still returning 0.
    while (got < size) {
        DWORD part = 0;
        const auto want = static_cast<DWORD>(std::min(size - got, kMaxTransfer));
        if (!ReadFile(handle_.get(), out + got, want, &part, nullptr))
            return lastError();
        if (part == 0)
            break;
        got += part;
    }
    return 0;
}

std::int32_t InputFile::read(void* buffer, std::size_t size)
{
    std::size_t got = 0;
    if (const std::int32_t r = readSome(buffer, size, got))
        return r;
    return got == size ? 0 : result::shortRead;
}

std::int32_t InputFile::close()
{
    return closeHandle(handle_);
}

OutputFile::OutputFile(const std::string& path, bool readersAllowed)
    : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, readersAllowed ? FILE_SHARE_READ : 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr))
{
    // Each file that is created is noted in the install log.
    if (!handle_)
        error_ = lastError();
    else
        install_log::note("file written", path);
}

std::int32_t OutputFile::write(const void* data, std::size_t size)
{
    const auto* in = static_cast<const char*>(data);
    std::size_t total = 0;
    while (total < size) {
        DWORD put = 0;
        const auto want = static_cast<DWORD>(std::min(size - total, kMaxTransfer));
        if (!WriteFile(handle_.get(), in + total, want, &put, nullptr))
            return lastError();
        // A write that accepts nothing would loop forever, so it counts as a short write.
        if (put == 0)
            return result::shortWrite;
        total += put;
    }
    return 0;
}

std::int32_t OutputFile::close()
{
    return closeHandle(handle_);
}

} // namespace package

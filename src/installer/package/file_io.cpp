// Byte file access over the Win32 file API.
#include "package/file_io.h"

#include "base/result_codes.h"

#include <windows.h>

#include <algorithm>

namespace package {

namespace {

[[noreturn]] void raiseLastError()
{
    const DWORD code = GetLastError();
    // A failure without an error number must still not pass for success.
    throw FileError{code != 0 ? static_cast<std::int32_t>(code) : static_cast<std::int32_t>(ERROR_GEN_FAILURE)};
}

// ReadFile and WriteFile take at most a DWORD at a time.
constexpr std::size_t kMaxTransfer = 1u << 30;

} // namespace

InputFile::InputFile(const std::string& path)
    : path_(path), handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr))
{
    if (!handle_)
        raiseLastError();
}

std::int64_t InputFile::size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.get(), &size))
        raiseLastError();
    return size.QuadPart;
}

void InputFile::seek(std::int64_t position)
{
    LARGE_INTEGER to{};
    to.QuadPart = position;
    if (!SetFilePointerEx(handle_.get(), to, nullptr, FILE_BEGIN))
        raiseLastError();
}

std::size_t InputFile::readSome(void* buffer, std::size_t size)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t total = 0;
    while (total < size) {
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min(size - total, kMaxTransfer));
        if (!ReadFile(handle_.get(), out + total, want, &got, nullptr))
            raiseLastError();
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

void InputFile::read(void* buffer, std::size_t size)
{
    if (readSome(buffer, size) != size)
        throw FileError{result::shortRead};
}

void InputFile::close()
{
    if (handle_ && !CloseHandle(handle_.release()))
        raiseLastError();
}

OutputFile::OutputFile(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))
{
    if (!handle_)
        raiseLastError();
}

void OutputFile::write(const void* data, std::size_t size)
{
    const auto* in = static_cast<const char*>(data);
    std::size_t total = 0;
    while (total < size) {
        DWORD put = 0;
        const auto want = static_cast<DWORD>(std::min(size - total, kMaxTransfer));
        if (!WriteFile(handle_.get(), in + total, want, &put, nullptr))
            raiseLastError();
        if (put == 0)
            throw FileError{result::shortWrite};
        total += put;
    }
}

void OutputFile::close()
{
    if (handle_ && !CloseHandle(handle_.release()))
        raiseLastError();
}

std::int64_t fileSizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return (std::int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace package

// TCompressor: the adapter over the compression library that the package carries (impborl.dll).
#include "package/pk_stuff.h"

#include "base/install_log.h"
#include "base/result_codes.h"

#include "ui/message_dialog.h"
#include "winsys/install_paths.h"

#include <algorithm>
#include <cstring>

namespace {

char explodeWorkArea[kExplodeWorkAreaSize];

bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The directory of the running program, so that the library is always loaded by full path and
// never found through the current directory or PATH.
std::string programDir()
{
    const std::string path = runningExecutablePath();
    return path.substr(0, path.rfind('\\') + 1);
}

std::string systemText(std::int32_t code)
{
    char* buffer = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = length != 0 && buffer ? std::string(buffer, length) : std::string();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "Error " + std::to_string(code) : text;
}

} // namespace

std::string expandErrorText(std::int32_t code)
{
    return "Zip Error: Problem expanding data in memory. \r\n\r\n" + systemText(code);
}

void showExpandError(std::int32_t code)
{
    ui::messageDialog(expandErrorText(code), ui::DialogKind::error, {ui::DialogButton::abort});
}

TCompressor::TCompressor(const std::string& dir)
{
    const std::string path = (dir.empty() ? programDir() : dir) + "impborl.dll";
    if (!dir.empty() && !fileExists(path))
        return;
    HMODULE module = LoadLibraryA(path.c_str());
    // Handles below 32 are failures, as the 16-bit loader reported them.
    if (reinterpret_cast<std::uintptr_t>(module) < 32)
        return;
    libraryHandle.reset(module);
    implodeProc = reinterpret_cast<ImplodeProc>(reinterpret_cast<void*>(GetProcAddress(module, "_implode")));
    explodeProc = reinterpret_cast<ExplodeProc>(reinterpret_cast<void*>(GetProcAddress(module, "_explode")));
    crc32Proc = reinterpret_cast<Crc32Proc>(reinterpret_cast<void*>(GetProcAddress(module, "_crc32")));
    if (!implodeProc || !explodeProc || !crc32Proc) {
        implodeProc = nullptr;
        explodeProc = nullptr;
        crc32Proc = nullptr;
        libraryHandle.reset();
        return;
    }
    loaded = true;
}

TCompressor::~TCompressor() = default;  // libraryHandle unloads the library

std::int32_t TCompressor::expandToFile(const std::string& path, const void* data, std::size_t size)
{
    compressing = false;
    outputCrc = 0xFFFFFFFFu;
    writeError = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    inputStream.bytes.assign(bytes, bytes + size);
    inputStream.position = 0;
    ui::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::int32_t result = 0;
    if (!file) {
        result = static_cast<std::int32_t>(GetLastError());
    } else {
        install_log::note("file written", path);
    }
    if (file && explodeProc) {
        outputStream = file.get();
        // The library's own result is not used: the caller judges the written file by its length.
        explodeProc(readCallback, writeCallback, explodeWorkArea, this);
        outputStream = INVALID_HANDLE_VALUE;
    }
    file.reset();
    inputStream = {};
    outputCrc = ~outputCrc;
    if (result != 0)
        showExpandError(result);
    return result != 0 ? result : writeError;
}

unsigned int __cdecl TCompressor::readCallback(char* buffer, unsigned int* size, void* param)
{
    auto* self = static_cast<TCompressor*>(param);
    MemoryStream& in = self->inputStream;
    const std::size_t count = std::min<std::size_t>(*size, in.bytes.size() - in.position);
    if (count == 0)
        return 0;
    std::memcpy(buffer, in.bytes.data() + in.position, count);
    in.position += count;
    if (self->compressing) {
        unsigned int length = static_cast<unsigned int>(count);
        unsigned long previous = self->inputCrc;
        self->inputCrc = static_cast<std::uint32_t>(self->crc32Proc(buffer, &length, &previous));
    }
    return static_cast<unsigned int>(count);
}

void __cdecl TCompressor::writeCallback(char* buffer, unsigned int* size, void* param)
{
    auto* self = static_cast<TCompressor*>(param);
    // Failures are not raised through the library: the first is kept (a full disk must not pass
    // for damaged data) and the rest of the stream is not written. A write cut short is tried on,
    // so that the system tells why.
    const char* rest = buffer;
    DWORD left = *size;
    while (self->writeError == 0 && left > 0) {
        DWORD written = 0;
        if (!WriteFile(self->outputStream, rest, left, &written, nullptr)) {
            const DWORD code = GetLastError();
            self->writeError = code != 0 ? static_cast<std::int32_t>(code) : result::shortWrite;
        } else if (written == 0) {
            self->writeError = result::shortWrite;
        }
        rest += written;
        left -= written;
    }
    if (!self->compressing && *size > 0) {
        unsigned long previous = self->outputCrc;
        self->outputCrc = static_cast<std::uint32_t>(self->crc32Proc(buffer, size, &previous));
    }
}

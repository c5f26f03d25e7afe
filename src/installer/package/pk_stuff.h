// TCompressor: the adapter over the compression library that the package carries (impborl.dll),
// loaded from a directory and used to expand one imploded stream into a file.
#pragma once

#include "ui/win_handle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TCompressor {
public:
    // The library's C signatures, cdecl.
    using ReadProc = unsigned int(__cdecl*)(char* buffer, unsigned int* size, void* param);
    using WriteProc = void(__cdecl*)(char* buffer, unsigned int* size, void* param);
    using ImplodeProc = unsigned int(__cdecl*)(ReadProc, WriteProc, char* work, void* param, unsigned int* type,
                                               unsigned int* dictSize);
    using ExplodeProc = unsigned int(__cdecl*)(ReadProc, WriteProc, char* work, void* param);
    using Crc32Proc = unsigned long(__cdecl*)(char* buffer, unsigned int* size, unsigned long* oldCrc);

    // Create: loads dir + "impborl.dll". Callers test `loaded`.
    explicit TCompressor(const std::string& dir);
    // Destroy: unloads the library.
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // Expands the imploded stream data[0..size) into a new file at path. Returns 0, the system error
    // number of a file that could not be made (after showing it), or that of the first failed write
    // (a full disk: the caller reports it). The expanded file's length is the caller's check.
    std::int32_t expandToFile(const std::string& path, const void* data, std::size_t size);

    ImplodeProc implodeProc = nullptr;
    ExplodeProc explodeProc = nullptr;
    Crc32Proc crc32Proc = nullptr;
    HANDLE outputStream = INVALID_HANDLE_VALUE;  // file being written, during expandToFile only
    struct MemoryStream {
        std::vector<std::uint8_t> bytes;
        std::size_t position = 0;
    } inputStream;
    std::uint32_t inputCrc = 0;
    std::uint32_t outputCrc = 0;
    std::int32_t writeError = 0; // the first failed write of the current expansion
    bool compressing = false;
    bool loaded = false;
    ui::ModuleHandle libraryHandle;

private:
    static unsigned int __cdecl readCallback(char* buffer, unsigned int* size, void* param);
    static void __cdecl writeCallback(char* buffer, unsigned int* size, void* param);
};

// The library's explode work area, shared by every call; its documented size.
inline constexpr std::size_t kExplodeWorkAreaSize = 12596;

// The message shown when expanding hits a file error: the fixed text and the system's text for code.
std::string expandErrorText(std::int32_t code);
void showExpandError(std::int32_t code);

// The held files, one place per package slot.
#include "winsys/work_file_holds.h"

#include "checksum_trailer.h"
#include "package_format.h"
#include "ui/win_handle.h"

#include <array>

namespace {

std::array<ui::FileHandle, format::kSlotCount> heldFiles;

// Static, so the file carries none of it.
std::array<std::uint8_t, 64 * 1024> block;

// True when the open file holds exactly size bytes with the CRC-32 crc.
bool contentIs(HANDLE file, std::uint64_t size, std::uint32_t crc)
{
    format::Crc32 read;
    std::uint64_t total = 0;
    DWORD got = 0;
    while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
        read.update({block.data(), got});
        total += got;
    }
    return total == size && read.value() == crc;
}

} // namespace

void holdWorkFile(std::size_t slot, HANDLE file)
{
    if (slot < heldFiles.size())
        heldFiles[slot].reset(file);
    else
        CloseHandle(file);
}

bool holdUnchangedWorkFile(std::size_t slot, const std::string& path, std::uint64_t size, std::uint32_t crc)
{
    ui::FileHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !contentIs(file.get(), size, crc))
        return false;
    holdWorkFile(slot, file.release());
    return true;
}

void releaseWorkFile(std::size_t slot)
{
    if (slot < heldFiles.size())
        heldFiles[slot].reset();
}

void releaseWorkFiles()
{
    for (ui::FileHandle& held : heldFiles)
        held.reset();
}

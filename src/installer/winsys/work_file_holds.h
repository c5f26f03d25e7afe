// Files of the work directory held open from their writing until the work directory is cleaned
// up, denying others writing and deletion, so that what the installer checked is what it uses.
// One file per package slot: the library, the player's setup, the data file and the others by
// their slots, and the installer's copy (temp.dat) in the installer's own slot, 0.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Takes over file (open) as the slot's, closing the one held for the slot before.
void holdWorkFile(std::size_t slot, HANDLE file);

// Opens path for reading with only reading shared, so nobody may write, delete or rename it while
// the installer holds it (the loader and CreateProcess share reading, and still open it), and
// holds it as the slot's when its content is size bytes with the CRC-32 crc. False, holding
// nothing, when it cannot be opened so (another program has it open for writing) or its content
// differs.
bool holdUnchangedWorkFile(std::size_t slot, const std::string& path, std::uint64_t size, std::uint32_t crc);

// Closes what is held for the slot, before the installer writes its file anew.
void releaseWorkFile(std::size_t slot);

// Closes everything held; the work directory's clean-up does this first.
void releaseWorkFiles();

// The copy of the running installer in the work directory, with the installer's checksum trailer
// checked on the way: after a few small reads of its header and its trailer, the file is read
// once, and what is checked is what the reader later uses.
#pragma once

#include "checksum_trailer.h"
#include "ui/win_handle.h"

#include <cstdint>
#include <string>

namespace package {

struct CopyVerdict {
    std::int32_t error = 0; // a file-layer failure; the integrity then means nothing
    format::Integrity integrity = format::Integrity::unchecked;
    // Without an error, the copy still open for writing and sharing only reading: while it is
    // kept, nobody else can change what was judged.
    ui::FileHandle copy{};
};

// Copies from to to and judges the bytes copied by their checksum trailer.
CopyVerdict copyCheckingIntegrity(const std::string& from, const std::string& to);

} // namespace package

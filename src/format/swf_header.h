// The first four bytes of a Flash movie (SWF): its signature and format version, checked before a
// movie is handed to the player.
#pragma once

#include <cstdint>
#include <string_view>

namespace format {

// Format notes: bytes 0-2 are "FWS" (uncompressed) or "CWS" (zlib from byte 8 on), byte 3 the
// format version, bytes 4-7 the file length (not read). The version byte stands before the
// compressed part, so a compressed movie is never expanded to be checked.
inline constexpr std::size_t kSwfSignatureSize = 3;
inline constexpr std::uint8_t kOldestSwfVersion = 3;
inline constexpr std::uint8_t kNewestSwfVersion = 8;

enum class SwfVersionCheck { accepted, tooNew, tooOld };

// True for "FWS" and "CWS" (exact case).
bool isSwfSignature(std::string_view signature);

// Versions 3 to 8 are accepted.
SwfVersionCheck checkSwfVersion(std::uint8_t version);

} // namespace format

// The movie panel's own look at a movie before the player gets it: the signature and the format
// version from the file's first four bytes.
#pragma once

#include <cstdint>
#include <string>

struct MovieInfo {
    std::string movieFormat;        // the first three bytes of the last movie read
    std::uint8_t movieVersion = 0;  // its version byte, 0 when not read
};

// Fills movieFormat. 0 (also for a missing file, leaving movieFormat as it was), -404 for
// another signature or a file shorter than one, or the system error number of a failed open or
// read.
std::int32_t readSWFFileFormatType(MovieInfo& movie, const std::string& swfFilename);

// Fills movieVersion (0 first). 0 (also for a missing file), -404, -405 (above 8), -406 (below 3),
// or the system error number of a failed open or read.
std::int32_t readSWFFile_FWS_Format(MovieInfo& movie, const std::string& path);

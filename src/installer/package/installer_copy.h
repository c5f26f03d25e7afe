// The copy of the running installer in the work directory, with the installer's checksum trailer
// checked on the way: the file is read once, and what is checked is what the reader later uses.
#pragma once

#include "checksum_trailer.h"

#include <string>

namespace package {

// Copies from to to and judges the bytes copied by their checksum trailer. Throws FileError.
format::Integrity copyCheckingIntegrity(const std::string& from, const std::string& to);

} // namespace package

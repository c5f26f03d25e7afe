// Copies of a test installer with its package header or entry table changed, for cases that need
// a package the packer would not make (or a slightly different one) without another build.
#pragma once

#include "package_format.h"

#include <cstddef>
#include <functional>
#include <string>

namespace e2e {

// Writes a copy of installer to path with its table changed by edit and its checksum trailer, if
// it has one, made valid again; with keepBytes, the copy ends that many bytes after the package's
// start. True when the package was found and written.
bool writePatchedInstaller(const std::string& installer, const std::string& path,
                           const std::function<void(format::PackageTable&)>& edit, std::size_t keepBytes = 0);

} // namespace e2e

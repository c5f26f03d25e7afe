/*
 * Makes an edited copy of an installer. The whole file is read, and the package offset marker
 * locates the fixed-size table block. That block is decoded, changed by the caller's edit, and
 * encoded back over the same bytes. The copy is then either cut keepBytes past the package start,
 * which leaves no trailer to fix, or given a resealed checksum trailer when it had one. Finally it
 * is written to path.
 */
#include "patched_installer.h"

#include "checksum_trailer.h"
#include "driver.h"
#include "package_offset_marker.h"
#include "winsys_test_support.h"

#include <span>

namespace e2e {

namespace {

// An edited installer that carried the packer's checksum keeps a valid one, as if packed so.
void resealTrailer(std::vector<char>& bytes)
{
    std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    if (format::checkIntegrity(file) == format::Integrity::unchecked) return;
    format::sealInstaller(file);
    bytes.assign(file.begin(), file.end());
}

} // namespace

bool writePatchedInstaller(const std::string& installer, const std::string& path,
                           const std::function<void(format::PackageTable&)>& edit, std::size_t keepBytes)
{
    std::vector<char> bytes = driver::readFile(installer);
    std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const std::uint32_t offset = format::readPackageOffset(view).value_or(0);
    // A missing marker reads as 0 and is refused, as is a table block that would run past the
    // file's end.
    if (offset == 0 || offset + format::kTableBlockSize > bytes.size()) {
        return false;
    }
    auto* block = reinterpret_cast<std::uint8_t*>(bytes.data()) + offset;
    format::PackageTable table =
        format::decodeTable(std::span<const std::uint8_t, format::kTableBlockSize>(block, format::kTableBlockSize));
    edit(table);
    const auto encoded = format::encodeTable(table);
    std::copy(encoded.begin(), encoded.end(), block);
    if (keepBytes > 0) {
        bytes.resize(offset + keepBytes);
    } else {
        resealTrailer(bytes);
    }
    winsys_test::writeFile(path, std::string(bytes.begin(), bytes.end()));
    return true;
}

} // namespace e2e

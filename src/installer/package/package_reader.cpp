// The package table at start-up and the optional files the start-up asks for.
#include "package/package_reader.h"

#include "base/error_messages.h"
#include "base/result_codes.h"
#include "package/content_checks.h"
#include "package/installer_copy.h"
#include "package/package_offset.h"
#include "package/reader_messages.h"
#include "destination.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/install_paths.h"
#include "winsys/work_file_holds.h"

#include <array>

namespace package {

namespace {

constexpr int kInstallerCopyDeleteAttempts = 100;

bool existsInSystemDir(const std::string& name)
{
    return fileExists(installPaths().SystemDir + name);
}

// Every filled slot the installer may write, checked before any of them is written: a bad name
// in one slot must not let an earlier slot's file land first.
Refusal checkPackage(const format::PackageTable& table, std::int64_t fileSize)
{
    if (Refusal refusal = checkPackageHeader(table.header))
        return refusal;
    const std::string title = format::titleText(table.header);
    for (std::size_t slot = 1; slot < format::kSlotCount; ++slot) {
        const format::PackageEntry& entry = table.entries[slot];
        if (format::isEmpty(entry))
            continue;
        std::string name = format::entryName(entry);
        if (slot == format::index(format::Slot::splash))
            name = format::splashFileName(table.header.mode, name);
        if (Refusal refusal = checkEntry(slot, entry, name, fileSize))
            return refusal;
        if (Refusal refusal = checkSystemDirWrite(slot, entry, name, title, existsInSystemDir))
            return refusal;
    }
    return {};
}

// One optional slot from its own opening of the package copy.
std::int32_t extractOptional(std::size_t slot)
{
    if (format::isEmpty(installerPackage().table.entries[slot]))
        return result::emptySlot;
    InputFile stream(installPaths().InstallerCopy);
    if (const std::int32_t r = stream.error()) {
        showInstallError(r, installPaths().WorkDir);
        return r;
    }
    return extractEntry(stream, slot, false);
}

} // namespace

std::string InstallerPackage::titleField() const
{
    return std::string(table.header.title.begin(), table.header.title.end());
}

InstallerPackage& installerPackage()
{
    static InstallerPackage package;
    return package;
}

void setInstallerCopyPath()
{
    InstallPaths& paths = installPaths();
    paths.InstallerPath = runningExecutablePath();
    paths.InstallerCopy = paths.WorkDir + "temp.dat";
}

std::int32_t copyInstallerToWork()
{
    const InstallPaths& paths = installPaths();
    releaseWorkFile(format::index(format::Slot::installer));
    std::int32_t r = deleteFileRetrying(paths.InstallerCopy, kInstallerCopyDeleteAttempts);
    if (r == 0) {
        // Checked before the package is read, so a damaged installer writes nothing outside.
        CopyVerdict copy = copyCheckingIntegrity(paths.InstallerPath, paths.InstallerCopy);
        if (copy.error == 0 && copy.integrity == format::Integrity::damaged) {
            showErrorMessage(damagedInstallerText(paths.InstallerPath));
            return result::installerDamaged;
        }
        // The package is read from the copy again and again: it stays open for writing, sharing
        // only reading, until the work directory is cleaned up, so what was judged is what is read.
        if (copy.error == 0)
            holdWorkFile(format::index(format::Slot::installer), copy.copy.release());
        r = copy.error;
    }
    // A full disk is said as such; any other failure gets the general advice to retry.
    if (r != 0)
        showInstallError(isDiskFull(r) ? r : result::installerCopyFailed, paths.InstallerCopy);
    return r;
}

std::int32_t readPackageTable()
{
    return readPackageTableAt(packageOffset());
}

std::int32_t readPackageTableAt(std::uint32_t offset)
{
    InstallerPackage& package = installerPackage();
    package = InstallerPackage{};
    const std::string& copy = installPaths().InstallerCopy;
    InputFile stream(copy);
    std::int64_t fileSize = 0;
    std::int32_t r = stream.error();
    if (r == 0)
        r = stream.size(fileSize);
    if (r == 0)
        r = stream.seek(offset);
    std::array<std::uint8_t, format::kTableBlockSize> block{};
    std::size_t got = 0;
    if (r == 0)
        r = stream.readSome(block.data(), block.size(), got);
    if (r != 0) {
        stream.close(); // not held while the message is up
        showInstallError(r, copy);
        return r;
    }
    if (got < block.size()) {
        showInstallError(result::headerShort, copy);
        return result::headerShort;
    }
    const format::PackageTable table = format::decodeTable(block);
    if (const Refusal refusal = checkPackage(table, fileSize)) {
        showRefusal(refusal.code, copy, refusal.item);
        return refusal.code;
    }
    package.table = table;
    package.loaded = true;
    return extractEntry(stream, format::index(format::Slot::compressionLibrary), false);
}

std::int32_t extractFlashInstaller()
{
    return extractOptional(format::index(format::Slot::flashInstaller));
}

std::int32_t extractLicense()
{
    return extractOptional(format::index(format::Slot::licence));
}

std::int32_t extractReadme()
{
    return extractOptional(format::index(format::Slot::readme));
}

std::int32_t extractSplash()
{
    format::PackageTable& table = installerPackage().table;
    format::PackageEntry& splash = table.entries[format::index(format::Slot::splash)];
    if (format::isEmpty(splash))
        return result::emptySlot;
    std::string renamed = format::splashFileName(table.header.mode, format::entryName(splash));
    if (renamed.size() > format::kMaxNameLength)
        renamed.resize(format::kMaxNameLength);
    format::setEntryName(splash, renamed);
    return extractOptional(format::index(format::Slot::splash));
}

} // namespace package

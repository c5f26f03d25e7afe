// sspack pictures: the checks that cost nothing first (title, output, signing, the shipped files,
// the author's texts and splash), then the pictures, the installer, its check and the summary.
#include "pictures_command.h"

#include "commands.h"
#include "file_io.h"
#include "installer_output.h"
#include "manifest_writer.h"
#include "native_text.h"
#include "picture_batch.h"
#include "picture_size.h"
#include "shipped_files.h"
#include "tool_error.h"
#include "verifier.h"

#include <flash_requirement.h>
#include <name_safety.h>
#include <package_offset_marker.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// checkedTitle compares this with title.size(), a count of bytes: a 63-byte title passes and a
// 64-byte one throws.
constexpr std::size_t kTitleLimit = 63; // the data file's header holds it too, with its NUL
// The same 350x150 area as kSplashPictureArea, converted to the int-based PictureDimensions that
// makeSplash takes.
constexpr PictureDimensions kSplashArea{static_cast<int>(kSplashPictureArea.width),
                                        static_cast<int>(kSplashPictureArea.height)};

// The folder as the author named it, without a trailing separator, so that its name is its last part.
fs::path folderPath(const fs::path& folder)
{
    // A trailing separator survives normalising: "pics/" becomes "<cwd>/pics/", whose filename()
    // is empty, so the parent "<cwd>/pics" is taken and checkedTitle's default title becomes
    // "pics".
    fs::path absolute = fs::absolute(folder).lexically_normal();
    if (absolute.filename().empty())
        absolute = absolute.parent_path();
    return absolute;
}

// The title comes from --title when given, else from the folder's last part, and is checked in
// this order: empty, longer than kTitleLimit, then checkSaverName, because it also names the
// saver's .scr. The hint in fix is added only when the title came from the folder.
std::string checkedTitle(const PicturesOptions& options, const fs::path& folder)
{
    const std::string title = options.title ? *options.title : nativeText(folder.filename());
    const std::string fix = options.title ? "" : " (it is the folder's name; give another with --title TEXT)";
    if (title.empty())
        throw ToolError("the saver needs a title: give it with --title TEXT");
    if (title.size() > kTitleLimit)
        throw ToolError("title \"" + format::printable(title) + "\" is " + std::to_string(title.size()) +
                        " characters long; at most " + std::to_string(kTitleLimit) + " fit" + fix);
    if (const auto p = format::checkSaverName(title); p != format::NameProblem::none)
        throw ToolError("title \"" + format::printable(title) + "\" cannot name the saver's files: " +
                        std::string(format::describe(p)) + fix);
    return title;
}

// Any ToolError from reading is thrown again with the option's name in front, such as "--readme: "
// and the reader's message, so the author sees which argument failed; other exceptions pass
// through unchanged.
std::vector<std::uint8_t> readOption(const char* option, const fs::path& file)
{
    try {
        return readFile(file);
    } catch (const ToolError& e) {
        throw ToolError(std::string(option) + ": " + e.what());
    }
}

// The author's files and the shipped ones, read before the long part.
struct Parts {
    fs::path stubPath, libraryPath, enginePath;
    std::vector<std::uint8_t> stub, library, engine;
    // Each stays empty when its option is absent; splash holds the finished JPEG from makeSplash,
    // not the author's file.
    std::optional<std::vector<std::uint8_t>> licence, readme, splash;
};

// Everything here is read and checked before the pictures are prepared, so a wrong path, stub or
// splash stops the run at once. The stub is checked for its package offset field before the
// library and engine are read.
Parts readParts(const PicturesOptions& options)
{
    Parts parts;
    parts.stubPath = findShippedFile(ShippedFile::installer, options.stub);
    parts.libraryPath = findShippedFile(ShippedFile::library, options.library);
    parts.enginePath = findShippedFile(ShippedFile::engine, options.engine);
    parts.stub = readOption("--stub", parts.stubPath);
    // Any status other than found means the stub cannot take a package, and nothing further is
    // read.
    if (const auto marker = format::findPackageOffsetField(parts.stub).status; marker != format::MarkerSearch::found)
        throw ToolError(nativeText(parts.stubPath) + ": cannot take a package: " + std::string(format::describe(marker)) +
                        "; name installer.exe, the installer program, with --stub");
    parts.library = readOption("--library", parts.libraryPath);
    parts.engine = readOption("--engine", parts.enginePath);
    if (options.licence)
        parts.licence = readOption("--licence", *options.licence);
    if (options.readme)
        parts.readme = readOption("--readme", *options.readme);
    if (options.splash) {
        const std::vector<std::uint8_t> picture = readOption("--splash", *options.splash);
        try {
            // Errors from makeSplash are thrown again with the option and the file's name in
            // front.
            parts.splash = makeSplash(picture, kSplashArea, options.prepare);
        } catch (const ToolError& e) {
            throw ToolError("--splash " + nativeText(*options.splash) + ": " + e.what());
        }
    }
    return parts;
}

// The skipped files, each on a warning line; with --werror they stop the build.
void reportSkipped(const PreparedPictures& pictures, const fs::path& folder, bool asErrors)
{
    // Every skipped file's warning is printed before any check below can throw, so the author sees
    // them even when the build stops.
    std::size_t skipped = 0;
    for (const PictureReport& r : pictures.reports)
        if (r.outcome == PreparedAs::skipped) {
            std::cerr << "sspack: " << nativeText(folder / r.source) << ": warning: " << r.note << ": skipped\n";
            ++skipped;
        }
    // No reports means the folder had no files at all; reports without members means every file
    // was skipped, and the count reads "1 file" or, for 3, "3 files".
    if (pictures.reports.empty())
        throw ToolError(nativeText(folder) + ": the folder holds no files: put the pictures the saver shows in it");
    if (pictures.members.empty())
        throw ToolError(nativeText(folder) + ": no picture that sspack can take (" + std::to_string(skipped) +
                        (skipped == 1 ? " file" : " files") + " skipped, see above): the saver shows JPEG, PNG, "
                        "GIF and BMP pictures");
    // With --werror one skipped file stops the build before anything is written, even when other
    // pictures were taken.
    if (asErrors && skipped > 0)
        throw ToolError("warnings treated as errors (--werror): nothing written");
}

// members is taken by value and moved into the input; the progress total is the number of members,
// and any ToolError from buildDataFile is prefixed with "the data file: ".
std::vector<std::uint8_t> dataFile(const std::string& title, std::vector<DataMemberInput> members)
{
    DataFileInput input;
    input.header.setTitle(title);
    input.members = std::move(members);
    Progress progress("packing", input.members.size());
    try {
        return buildDataFile(input, &progress);
    } catch (const ToolError& e) {
        throw ToolError(std::string("the data file: ") + e.what());
    }
}

// index picks the slot's kind from format::kSlotKinds, and the callers use the same index for the
// position in input.slots, so the two must agree; compression starts as automatic.
SlotInput slot(std::size_t index, std::string name, std::vector<std::uint8_t> content)
{
    return {std::move(name), std::move(content), CompressChoice::automatic, format::kSlotKinds[index]};
}

struct Support {
    SupportFile defaults, about, removal;
};

// Fills the header for a JPEG splash with no Flash and a display-properties offer, with the
// licence and readme flags set from whether those parts were read. It fills slots 1 and 3 to 10, 4
// and 5 only when their texts were given, and no slot 0 or 2.
PackageInput packageInput(const std::string& title, const Parts& parts, const Support& support, std::vector<std::uint8_t> data,
                          std::vector<std::uint8_t> splash, const PicturesOptions& options)
{
    PackageInput input;
    input.stub = parts.stub;
    format::setTitle(input.header, title);
    input.header.mode = static_cast<std::uint8_t>(format::SplashMode::jpeg);
    input.header.licenseFlag = parts.licence ? 1 : 0;
    input.header.readmeFlag = parts.readme ? 1 : 0;
    input.header.carriesFlash = 0;
    input.header.flashVersionIndex = format::kFlashIndexNotNeeded;
    input.header.offerDisplayProperties = 1;
    input.slots[1] = slot(1, "impborl.dat", parts.library);
    input.slots[3] = slot(3, "installer.jpg", std::move(splash));
    if (parts.licence)
        input.slots[4] = slot(4, nativeText(options.licence->filename()), *parts.licence);
    if (parts.readme)
        input.slots[5] = slot(5, nativeText(options.readme->filename()), *parts.readme);
    // The engine is stored under the title plus ".scr", which is why checkedTitle runs
    // checkSaverName on the title.
    input.slots[6] = slot(6, title + ".scr", parts.engine);
    input.slots[7] = slot(7, support.defaults.name, support.defaults.content);
    input.slots[8] = slot(8, "saver.ssd", std::move(data));
    input.slots[8]->compress = CompressChoice::never; // its pictures are compressed already
    input.slots[9] = slot(9, support.about.name, support.about.content);
    input.slots[10] = slot(10, support.removal.name, support.removal.content);
    return input;
}

// The manifest and, beside it, the files it names that exist nowhere else.
void writeManifest(const fs::path& manifest, const std::string& title, const Parts& parts, const PackageInput& input,
                   const PicturesOptions& options)
{
    // A bare manifest name has an empty parent: no folder is made and the files beside it go to
    // the current directory.
    const fs::path folder = manifest.parent_path();
    if (!folder.empty())
        fs::create_directories(folder);
    const std::string stem = nativeText(manifest.stem());
    // Writes the bytes to the manifest's stem plus suffix in the manifest's folder and returns
    // that path: for out/pack.m, ".ssd" gives out/pack.ssd and "-splash.jpg" gives
    // out/pack-splash.jpg.
    const auto beside = [&](const std::string& suffix, const std::vector<std::uint8_t>& bytes) {
        const fs::path file = folder / fs::path(stem + suffix);
        writeFileAtomically(file, bytes);
        return file;
    };
    BuildManifest m;
    m.comment = "The picture saver \"" + title + "\" as sspack pictures built it; sspack build rebuilds it.";
    m.title = title;
    m.mode = "jpeg";
    m.flash = "none";
    m.offerDisplayProperties = input.header.offerDisplayProperties != 0;
    m.stub = parts.stubPath;
    // The library, the engine, the licence and the readme already exist as files and are named by
    // their paths; the splash, data file and support texts were made in memory and are written
    // beside the manifest first.
    m.slots.push_back({"compression_library", parts.libraryPath, std::nullopt, std::nullopt});
    m.slots.push_back({"engine", parts.enginePath, std::nullopt, std::nullopt});
    m.slots.push_back({"splash", beside("-splash.jpg", input.slots[3]->content), std::nullopt, std::nullopt});
    if (options.licence)
        m.slots.push_back({"licence", *options.licence, std::nullopt, std::nullopt});
    if (options.readme)
        m.slots.push_back({"readme", *options.readme, std::nullopt, std::nullopt});
    m.slots.push_back({"data_file", beside(".ssd", input.slots[8]->content), "saver.ssd", false});
    m.slots.push_back(
        {"support7", beside("-slideshow.ini", input.slots[7]->content), input.slots[7]->name, std::nullopt});
    // sspack build makes the same two texts for slideshow.scr; another engine needs them named.
    if (!isSlideshowEngine(parts.engine)) {
        m.slots.push_back(
            {"support9", beside("-about.txt", input.slots[9]->content), input.slots[9]->name, std::nullopt});
        m.slots.push_back(
            {"support10", beside("-uninstall.txt", input.slots[10]->content), input.slots[10]->name, std::nullopt});
    }
    writeBuildManifest(manifest, m);
}

// Puts a comma wherever the digits still to write are a multiple of three, never before the first:
// 1234567 has 7 digits, so commas go before index 1 (6 left) and index 4 (3 left), giving
// "1,234,567"; 123 stays "123".
std::string withThousands(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Only a count of exactly 1 takes the singular: "0 faults", "1 fault", "2 faults".
std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The default branch covers tooLarge and any value outside the four declared ones.
const char* skipHeading(SkipReason reason)
{
    switch (reason) {
    case SkipReason::notPicture:
        return "not pictures";
    case SkipReason::unsupported:
        return "to convert to JPEG";
    case SkipReason::unreadable:
        return "unreadable";
    default:
        return "too large";
    }
}

// Pictures taken are the kept ones plus the converted ones. Skipped files are grouped in a
// std::map, so the headings come out in SkipReason's declaration order, with the names in each
// group in report order. Findings of fault severity count as faults and all others as notes.
void printSummary(const PreparedPictures& pictures, const fs::path& output, std::size_t installerSize,
                  const format::Findings& findings, bool listPictures)
{
    std::cout << "Pictures taken: " << pictures.count(PreparedAs::kept) + pictures.count(PreparedAs::converted) << " (" << pictures.count(PreparedAs::kept)
              << " as they were, " << pictures.count(PreparedAs::converted) << " prepared)\n";
    // When the stored member name differs from the source, both are shown as "source -> member";
    // an empty note reads "as it was".
    if (listPictures)
        for (const PictureReport& r : pictures.reports)
            if (r.outcome != PreparedAs::skipped)
                std::cout << "  " << r.source << (r.member == r.source ? "" : " -> " + r.member) << ": "
                          << (r.note.empty() ? "as it was" : r.note) << '\n';
    std::map<SkipReason, std::vector<std::string>> skipped;
    for (const PictureReport& r : pictures.reports)
        if (r.outcome == PreparedAs::skipped)
            skipped[r.skip].push_back(r.source);
    std::size_t skippedCount = 0;
    for (const auto& [reason, names] : skipped)
        skippedCount += names.size();
    std::cout << "Files skipped: " << skippedCount << (skippedCount ? " (the warnings above say why)" : "") << '\n';
    for (const auto& [reason, names] : skipped) {
        std::cout << "  " << skipHeading(reason) << ": ";
        for (std::size_t i = 0; i < names.size(); ++i)
            std::cout << (i ? ", " : "") << names[i];
        std::cout << '\n';
    }
    std::cout << "Pictures' size: " << withThousands(pictures.bytesBefore()) << " bytes before preparation, "
              << withThousands(pictures.bytesAfter()) << " after\n";
    std::cout << "Installer: " << nativeText(output) << ", " << withThousands(installerSize) << " bytes\n";
    std::size_t faults = 0;
    for (const format::Finding& f : findings.items())
        faults += f.severity == format::Severity::fault ? 1 : 0;
    std::cout << "Verify: " << (faults == 0 ? "OK" : "FAILED") << " ("
              << plural(faults, "fault", "faults") << ", " << plural(findings.items().size() - faults, "note", "notes")
              << ")\n";
}

} // namespace

// The exit status is failure only when verifying the written bytes finds a fault; every earlier
// problem throws ToolError instead.
int runPictures(const PicturesOptions& options)
{
    std::error_code ec;
    // Passing ec keeps is_directory and exists from throwing; exists then tells a file ("not a
    // folder") from a missing path ("no such folder").
    if (!fs::is_directory(options.folder, ec))
        throw ToolError(nativeText(options.folder) +
                        (fs::exists(options.folder, ec) ? ": not a folder" : ": no such folder") +
                        ": name the folder that holds the saver's pictures");
    const fs::path folder = folderPath(options.folder);
    const std::string title = checkedTitle(options, folder);
    // Without an output path the installer goes beside the folder: for /data/Beach with the
    // default title, /data/Beach Setup.exe.
    const fs::path output = options.output ? *options.output : folder.parent_path() / fs::path(title + " Setup.exe");
    // prepareSigning runs here, before the long preparation, so a signing problem stops the run
    // early.
    const std::optional<Signing> signing =
        options.signing ? std::optional(Signing{prepareSigning(*options.signing), *options.signing}) : std::nullopt;
    Parts parts = readParts(options);

    // The command's own keepOriginals flag replaces the one in options.prepare; readParts made any
    // --splash with options.prepare unchanged.
    PrepareSettings settings = options.prepare;
    settings.keepOriginals = options.keepOriginals;
    PreparedPictures pictures;
    {
        Progress progress("preparing pictures", 0);
        pictures = preparePictureFolder(folder, settings, &progress);
    }
    reportSkipped(pictures, folder, options.warningsAreErrors);

    // Without --splash the splash is made from pictures.firstPicture, read again from disk, with
    // the same settings as the pictures.
    std::vector<std::uint8_t> splash =
        parts.splash ? *parts.splash : makeSplash(readFile(*pictures.firstPicture), kSplashArea, settings);
    const Support support{showDefaultsFile(options.show), aboutFile(title), removalFile(title)};
    // pictures.members is moved into the data file here and is not used again in this function.
    const PackageInput input =
        packageInput(title, parts, support, dataFile(title, std::move(pictures.members)), std::move(splash), options);
    const std::vector<std::uint8_t> installer = checkedInstaller(input, nativeText(options.folder));
    // The size shown and the verification use the bytes writeInstaller returns, not installer.
    const std::vector<std::uint8_t> written = writeInstaller(installer, output, signing);
    // The manifest reads the splash, data file and support texts back from input's slots.
    if (options.manifestOut)
        writeManifest(*options.manifestOut, title, parts, input, options);
    const format::Findings findings = verifyInstaller(written, std::nullopt);
    printSummary(pictures, output, written.size(), findings, options.listPictures);
    if (signing)
        std::cout << "Signature: " << describeSignature(written) << '\n';
    if (options.manifestOut)
        std::cout << "Manifest: " << nativeText(*options.manifestOut) << " (sspack build " << nativeText(*options.manifestOut)
                  << " -o FILE rebuilds it)\n";
    // The same fault test as in printSummary decides the exit status; notes alone still give
    // kExitOk.
    const bool faultless = std::none_of(findings.items().begin(), findings.items().end(),
                                        [](const format::Finding& f) { return f.severity == format::Severity::fault; });
    return faultless ? kExitOk : kExitFailure;
}

} // namespace sspack

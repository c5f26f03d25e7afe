// The subcommands: each reads its inputs, does its work and reports in one place.
#include "commands.h"

#include "extractor.h"
#include "file_kind.h"
#include "file_io.h"
#include "installer_output.h"
#include "lister.h"
#include "picture_batch.h"
#include "native_text.h"
#include "tool_error.h"
#include "verifier.h"

#include <algorithm>
#include <iostream>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// Which reader to use; a file that is neither kind is refused here, unless --type or --offset says
// what to read it as.
bool isInstaller(std::span<const std::uint8_t> file, const ReadOptions& options)
{
    // --type decides outright. Otherwise a given --offset makes the file an installer without
    // looking at its content.
    if (options.type != FileType::automatic)
        return options.type == FileType::installer;
    if (options.offset)
        return true;
    // The content decides only when neither option is given. Any other kind throws, naming the
    // file and recogniseFile's reason.
    const Recognised recognised = recogniseFile(file);
    if (recognised.kind == FileKind::other)
        throw ToolError(nativeText(options.file) + ": neither a saver installer nor a data file (" + recognised.why +
                        ")");
    return recognised.kind == FileKind::installer;
}

// Prints the warnings; with --werror they stop the command before it writes anything.
void reportWarnings(const Warnings& warnings, bool asErrors)
{
    for (const std::string& warning : warnings)
        std::cerr << "sspack: " << warning << '\n';
    // Every warning is printed before this check, so with --werror the user still sees all of
    // them.
    if (asErrors && !warnings.empty())
        throw ToolError("warnings treated as errors (--werror): nothing written");
}

void addFolder(const fs::path& folder, std::vector<DataMemberInput>& members)
{
    std::vector<fs::path> files;
    // Only regular files become members, so empty directories leave nothing. Sorting the full
    // paths fixes the member order, whatever order the directory iterator returns.
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files.push_back(item.path());
    std::sort(files.begin(), files.end()); // the same folder always gives the same file
    for (const fs::path& file : files) {
        // Names are relative to the folder and use backslashes: folder/a/b.bmp becomes a\b.bmp.
        std::string name = nativeText(fs::relative(file, folder));
        std::replace(name.begin(), name.end(), '/', '\\');
        // Folder members start as automatic. Without a manifest, the loop below gives them
        // --compress instead.
        members.push_back({name, readFile(file), CompressChoice::automatic, false, 0});
    }
}

DataFileInput dataInput(const DataOptions& options)
{
    // Members go in this order: the manifest's, then the movie copies (no content, movieCopy set),
    // then the inputs in command-line order.
    DataFileInput input = options.manifest ? loadDataManifest(*options.manifest) : DataFileInput{};
    for (const std::string& name : options.movieCopies)
        input.members.push_back({name, {}, CompressChoice::automatic, true, 0});
    for (const fs::path& in : options.inputs) {
        if (fs::is_directory(in))
            addFolder(in, input.members);
        else
            input.members.push_back({nativeText(in.filename()), readFile(in), options.compress, false, 0});
    }
    // Without a manifest, --compress applies to every member, movie copies and folder members
    // included. With one, manifest members keep their own choice and folder members stay
    // automatic.
    if (!options.manifest)
        for (DataMemberInput& m : input.members)
            m.compress = options.compress;
    // --store runs after both of those, so it overrides them. Only the first member with the name
    // is changed, and an unknown name throws before anything is packed.
    for (const std::string& name : options.stored) {
        auto it = std::find_if(input.members.begin(), input.members.end(),
                               [&](const DataMemberInput& m) { return m.name == name; });
        if (it == input.members.end())
            throw ToolError("--store: no member named \"" + name + "\"");
        it->compress = CompressChoice::never;
    }
    using H = format::DataFileHeader;
    // Each text option is paired with its setter and its field size, so one loop checks all four.
    struct Text {
        const std::optional<std::string>& value;
        bool (H::*set)(std::string_view);
        const char* option;
        std::size_t field;
    };
    const Text texts[] = {{options.title, &H::setTitle, "--title", H::titleSize},
                          {options.movieName, &H::setMovieName, "--movie-name", H::movieNameSize},
                          {options.webAddress, &H::setWebAddress, "--web-address", H::webAddressSize},
                          {options.caption, &H::setCaption, "--caption", H::captionSize}};
    // A setter returns false when the text does not fit. The message states the limit as the field
    // size minus one, so a 64-byte field allows 63.
    for (const Text& t : texts)
        if (t.value && !(input.header.*t.set)(*t.value))
            throw ToolError(std::string(t.option) + ": " + std::to_string(t.value->size()) +
                            " bytes long; its field holds at most " + std::to_string(t.field - 1));
    if (options.installerMode)
        input.header.setInstallerMode(*options.installerMode);
    // The size is checked before it replaces the default of 4096.
    if (options.dictionarySize) {
        checkDictionarySize(*options.dictionarySize);
        input.implode.dictionarySize = *options.dictionarySize;
    }
    if (options.literals)
        input.implode.literals = *options.literals;
    return input;
}

int report(const fs::path& file, const format::Findings& findings)
{
    // Faults go to standard error and notes to standard output, each line prefixed with the file;
    // the summary always goes to standard output. Only faults fail the command: 0 faults and 3
    // notes still prints OK and returns kExitOk.
    std::size_t faults = 0;
    std::size_t notes = 0;
    for (const format::Finding& f : findings.items()) {
        const bool fault = f.severity == format::Severity::fault;
        (fault ? faults : notes) += 1;
        (fault ? std::cerr : std::cout) << nativeText(file) << ": " << (fault ? "fault: " : "note: ") << f.where
                                        << ": " << f.what << '\n';
    }
    std::cout << nativeText(file) << ": " << (faults == 0 ? "OK" : "FAILED") << " (" << faults << " faults, " << notes
              << " notes)\n";
    return faults == 0 ? kExitOk : kExitFailure;
}

} // namespace

int runBuild(const BuildOptions& options)
{
    // What signing needs is checked before the long part, so that a typo costs no compression.
    const std::optional<Signing> signing =
        options.signing ? std::optional(Signing{prepareSigning(*options.signing), *options.signing}) : std::nullopt;
    Warnings warnings;
    // The manifest's warnings are reported before the installer is checked and written, so
    // --werror stops the build before any output exists.
    const PackageInput input = loadBuildManifest(options.manifest, options.overrides, warnings);
    reportWarnings(warnings, options.warningsAreErrors);
    const std::vector<std::uint8_t> installer = checkedInstaller(input, nativeText(options.manifest));
    const std::vector<std::uint8_t> written = writeInstaller(installer, options.output, signing);
    // The package offset shown is the stub's size, where the package begins.
    std::cout << nativeText(options.output) << ": " << written.size() << " bytes, package at " << input.stub.size()
              << (signing ? ", " + describeSignature(written) : "") << '\n';
    return kExitOk;
}

int runData(const DataOptions& options)
{
    DataFileInput input = dataInput(options);
    Warnings warnings;
    // Only pictures that were skipped become warnings. They are reported together with the
    // empty-title warning, before packing starts.
    if (options.preparePictures) {
        Progress progress("preparing pictures", input.members.size());
        for (const PictureReport& r : preparePictureMembers(input.members, *options.preparePictures, &progress))
            if (r.outcome == PreparedAs::skipped)
                warnings.push_back(r.source + ": warning: " + r.note + ": skipped");
    }
    // The title is checked after the manifest and --title have both been applied, so either one
    // clears this warning.
    if (input.header.title().empty())
        warnings.push_back(nativeText(options.output) + ": warning: the data file has an empty title; give it one "
                           "(--title, or title = \"...\" in its manifest)");
    reportWarnings(warnings, options.warningsAreErrors);
    Progress progress("packing", input.members.size());
    const std::vector<std::uint8_t> file = buildDataFile(input, &progress);
    // These notes come after building and are not warnings, so --werror does not stop on them.
    if (input.header.installerMode() == format::kInstallerModeMovieReused && !input.members.empty() &&
        !input.members.front().movieCopy)
        std::cerr << nativeText(options.output) << ": note: installerMode 3: the installer takes member 1 (\""
                  << input.members.front().name << "\") from the splash movie, not from this file\n";
    // Movie copies carry no content by design, so only the other empty members are noted.
    for (const DataMemberInput& m : input.members)
        if (!m.movieCopy && m.content.empty())
            std::cerr << nativeText(options.output) << ": note: member \"" << m.name
                      << "\" is empty; the installer writes no file for it\n";
    // The output is written only after every check and the build have succeeded, so an error above
    // leaves nothing written by this run.
    writeFileAtomically(options.output, file);
    std::cout << nativeText(options.output) << ": " << file.size() << " bytes, " << input.members.size()
              << " members\n";
    return kExitOk;
}

int runList(const ReadOptions& options)
{
    const std::vector<std::uint8_t> file = readFile(options.file);
    // Only an installer is read at --offset; a data file is listed from its start.
    const bool listed = isInstaller(file, options) ? listInstaller(file, options.offset, std::cout)
                                                   : listDataFile(file, std::cout);
    if (!listed)
        std::cerr << "sspack: " << nativeText(options.file) << ": nothing to list\n";
    return listed ? kExitOk : kExitFailure;
}

int runVerify(const ReadOptions& options)
{
    const std::vector<std::uint8_t> file = readFile(options.file);
    // The progress starts with a total of 0, unlike packing, which counts members.
    Progress progress("verifying", 0);
    const bool installer = isInstaller(file, options);
    const format::Findings findings =
        installer ? verifyInstaller(file, options.offset, &progress) : verifyDataFile(file, &progress);
    // printFlashNeed runs only for installers, after the findings are gathered and before they are
    // reported.
    if (installer)
        printFlashNeed(file, options.offset, std::cout);
    return report(options.file, findings);
}

int runExtract(const ReadOptions& options)
{
    const std::vector<std::uint8_t> file = readFile(options.file);
    std::cout << "extracting " << nativeText(options.file) << " into " << nativeText(options.directory) << '\n';
    // Refusals are collected in result.errors rather than thrown. Each is printed with the file
    // name, the written count is still reported, and any refusal makes the exit code kExitFailure.
    const ExtractResult result = isInstaller(file, options)
                                     ? extractInstaller(file, options.offset, options.directory, std::cout)
                                     : extractDataFile(file, options.directory, std::cout);
    for (const std::string& error : result.errors)
        std::cerr << "sspack: " << nativeText(options.file) << ": " << error << '\n';
    std::cout << result.written << " files written, " << result.errors.size() << " refused\n";
    return result.errors.empty() ? kExitOk : kExitFailure;
}

} // namespace sspack

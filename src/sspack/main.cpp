// sspack: makes screen saver installers (a picture saver from a folder in one step, any saver from a
// manifest) and data files, and lists, verifies and extracts them.
#include "command_line.h"
#include "commands.h"
#include "native_text.h"
#include "own_program.h"
#include "pictures_command.h"
#include "tool_error.h"
#include "version.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

using namespace sspack;

// Leaves dictionary as nullopt and literals empty when the option is not given, so callers can
// tell a missing option from a chosen value. The oneOf checks refuse any other value while the
// command line is parsed.
void addCompressionOptions(CLI::App& command, std::optional<unsigned>& dictionary, std::string& literals)
{
    command.add_option("--dictionary", dictionary, "Implosion dictionary size: 1024, 2048 or 4096 (default 4096)")
        ->check(oneOf({"1024", "2048", "4096"}))
        ->option_text("SIZE");
    command.add_option("--literals", literals, "Literal coding: binary or ascii (default: whichever gives the smaller stream)")
        ->check(oneOf({"binary", "ascii"}))
        ->option_text("CODING");
}

// The three commands that read files share these options. The --type text is turned into a
// FileType by fileType only after parsing.
void addReadOptions(CLI::App& command, ReadOptions& options, std::string& type)
{
    command.add_option("FILE", options.file, "Installer or data file (required)")->required()->option_text(" ");
    command.add_option("--offset", options.offset, "Package offset in an installer (default: from the stub's marker)")
        ->option_text("BYTES");
    command.add_option("--type", type, "Read the file as: auto (default: recognise it), installer or data")
        ->check(oneOf({"auto", "installer", "data"}))
        ->option_text("TYPE");
}

// --sign and the options that go with it, for the commands that build installers.
CLI::Option* addSigningOptions(CLI::App& command, SigningOptions& signing, bool& requested)
{
    CLI::Option* sign = command.add_flag("--sign", requested, "Sign the installer with Authenticode (through osslsigncode)");
    // Every option added through this helper needs --sign, so CLI11 refuses, for example, --pkcs12
    // given without --sign.
    const auto signingOption = [&](const char* name, auto& value, const char* valueText, const char* help) {
        command.add_option(name, value, help)->needs(sign)->option_text(valueText);
    };
    signingOption("--pkcs12", signing.pkcs12, "FILE", "With --sign: PKCS#12 file holding the certificate and its key");
    signingOption("--cert", signing.certificate, "FILE", "With --sign: certificate file (PEM or DER), used with --key");
    signingOption("--key", signing.key, "FILE", "With --sign: private key file of the certificate");
    signingOption("--password", signing.password, "TEXT", "With --sign: password of the PKCS#12 file or of the key");
    signingOption("--password-file", signing.passwordFile, "FILE", "With --sign: file holding that password");
    signingOption("--timestamp", signing.timestampUrl, "URL", "With --sign: URL of an Authenticode timestamp server");
    // Returns the --sign flag so that a caller can make other options depend on it.
    return sign;
}

// The validator accepts the text when parseSize can read it; an empty message from the validator
// means accepted. The text is kept as written and parsed again by applyMaxSize. The option is
// returned so that the data command can make it need --prepare-pictures.
CLI::Option* addMaxSizeOption(CLI::App& command, std::string& maxSize)
{
    return command
        .add_option("--max-size", maxSize,
                    "Largest picture stored, in pixels: larger ones are scaled down to fit, proportions kept "
                    "(default 3840x2160)")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return parseSize(value) ? "" : "\"" + value + "\" is not WIDTHxHEIGHT with sides from 1 to 65535";
            },
            ""))
        ->option_text("WxH");
}

// When parseSize gives no size, settings.maxSize keeps the value it already had.
void applyMaxSize(const std::string& text, PrepareSettings& settings)
{
    if (const auto size = parseSize(text))
        settings.maxSize = {size->first, size->second};
}

// Only "installer" and "data" select a type. Every other text, an empty one from a missing --type
// included, becomes automatic.
FileType fileType(const std::string& type)
{
    if (type == "installer")
        return FileType::installer;
    if (type == "data")
        return FileType::data;
    return FileType::automatic;
}

// Defines all six commands with their own variables, then adjusts and parses the arguments. Text
// options are turned into typed settings, and exactly one runner is called. Command-line mistakes
// return kExitUsage. A ToolError, a filesystem error or running out of memory prints one line and
// returns kExitFailure; any other exception passes on.
int run(int argc, char** argv)
{
    CLI::App app{"sspack " + std::string(kVersion) +
                     ": makes screen saver installers: a picture saver from a folder of pictures, any saver from "
                     "a manifest; and builds data files, lists, verifies and extracts them",
                 "sspack"};
    // Exactly one command must be given. Because of this, the dispatch below can treat extract as
    // the remaining case.
    app.require_subcommand(1);
    app.set_version_flag("-V,--version", "sspack " + std::string(kVersion), "Print the version and exit");
    app.failure_message(failureLine);
    app.footer("Run \"sspack COMMAND --help\" for a command's options. \"sspack FOLDER\" (a folder dropped on "
               "sspack.exe) does what \"sspack pictures FOLDER\" does. Exit codes: 0 done, 1 an error or a fault found, "
               "2 a wrong command line.\n");
    // Renames CLI11's help headings to the words used in sspack's own help text.
    for (const auto& [word, plain] : {std::pair{"SUBCOMMAND", "COMMAND"}, std::pair{"Subcommands", "Commands"},
                                      std::pair{"Positionals", "Arguments"}})
        app.get_formatter()->label(word, plain);

    // CLI11 stores parsed values into these variables by reference, so they are declared here, in
    // run's scope, and read after app.parse.
    PicturesOptions pictures;
    std::string picturesMaxSize;
    // order and fit are parsed as text with their defaults already set, and are turned into the
    // show's booleans after parsing.
    std::string order = "name";
    std::string fit = "fit";
    SigningOptions picturesSigning;
    bool picturesSign = false;
    CLI::App* picturesCommand = app.add_subcommand(
        "pictures", "Build a picture saver's installer from a folder of pictures, in one step");
    picturesCommand->add_option("FOLDER", pictures.folder, "Folder of pictures (JPEG, PNG, GIF, BMP; subfolders too; required)")
        ->required()
        ->option_text(" ");
    picturesCommand->add_option("--title", pictures.title, "The saver's name (default: the folder's name; at most 63 characters)")
        ->option_text("TEXT");
    picturesCommand->add_option("-o,--output", pictures.output, "Installer to write (default: \"<title> Setup.exe\" beside the folder)")
        ->option_text("FILE");
    // CLI::Range refuses, during parsing, any count of seconds outside kMinSeconds to kMaxSeconds.
    picturesCommand->add_option("--seconds", pictures.show.seconds, "Seconds per picture, 1 to 3600 (default 8)")
        ->check(CLI::Range(kMinSeconds, kMaxSeconds))
        ->option_text("N");
    picturesCommand->add_option("--order", order, "Order of the pictures: name (default) or shuffle")
        ->check(oneOf({"name", "shuffle"}))
        ->option_text("ORDER");
    picturesCommand->add_option("--fit", fit, "fit: whole pictures on the screen (default); fill: the screen filled, edges cropped")
        ->check(oneOf({"fit", "fill"}))
        ->option_text("HOW");
    addMaxSizeOption(*picturesCommand, picturesMaxSize);
    picturesCommand->add_flag("--keep-originals", pictures.keepOriginals,
                              "Store the pictures as they are: not turned upright, scaled or converted to JPEG");
    picturesCommand->add_option("--splash", pictures.splash,
                                "Picture for the installer's 350x150 splash area (default: made from the first picture, "
                                "filled and cropped)")
        ->option_text("FILE");
    picturesCommand->add_option("--licence,--license", pictures.licence, "Licence text the user accepts by installing")
        ->option_text("FILE");
    picturesCommand->add_option("--readme", pictures.readme, "Text opened after installing")->option_text("FILE");
    picturesCommand->add_option("--stub", pictures.stub, "Installer program (default: installer.exe beside sspack)")
        ->option_text("FILE");
    picturesCommand->add_option("--engine", pictures.engine, "Screen saver engine (default: slideshow.scr beside sspack)")
        ->option_text("FILE");
    picturesCommand->add_option("--library", pictures.library, "Compression library (default: impborl.dll beside sspack)")
        ->option_text("FILE");
    picturesCommand->add_option("--manifest-out", pictures.manifestOut,
                                "Also write the manifest used, and beside it the files it names that exist nowhere "
                                "else: the data file of the prepared pictures (its name with .ssd), the splash "
                                "(-splash.jpg) and slideshow.ini (-slideshow.ini); \"sspack build FILE -o OUT\" rebuilds "
                                "the same installer")
        ->option_text("FILE");
    picturesCommand->add_flag("--list", pictures.listPictures, "List each picture taken and what was done to it");
    picturesCommand->add_flag("--werror", pictures.warningsAreErrors,
                              "Treat warnings (files skipped) as errors: build nothing if any");
    addSigningOptions(*picturesCommand, picturesSigning, picturesSign);

    BuildOptions build;
    std::optional<unsigned> buildDictionary;
    std::string buildLiterals;
    // Each --slot value is kept as raw ROLE=FILE text and split only after parsing.
    std::vector<std::string> slotOverrides;
    std::string stubOverride;
    CLI::App* buildCommand = app.add_subcommand("build", "Build an installer from a TOML manifest");
    buildCommand->add_option("MANIFEST", build.manifest, "Manifest naming the stub, settings and slot files (required)")
        ->required()
        ->option_text(" ");
    buildCommand->add_option("-o,--output", build.output, "Installer to write (required)")->required()->option_text("FILE");
    // An empty stubOverride means the option was not given, and the manifest's stub is used.
    buildCommand->add_option("--stub", stubOverride, "Installer stub to use instead of the manifest's")
        ->option_text("FILE");
    buildCommand
        ->add_option("--slot", slotOverrides,
                     "File for a slot instead of the manifest's (roles: compression_library, flash_installer, "
                     "splash, licence, readme, engine, support7, data_file, support9, support10; repeatable)")
        ->option_text("ROLE=FILE");
    addCompressionOptions(*buildCommand, buildDictionary, buildLiterals);
    buildCommand->add_flag("--werror", build.warningsAreErrors, "Treat warnings as errors: build nothing if any");
    SigningOptions signing;
    bool signRequested = false;
    addSigningOptions(*buildCommand, signing, signRequested);

    DataOptions data;
    std::optional<unsigned> dataDictionary;
    std::string dataLiterals;
    // Starts as "auto", so the text always holds one of the three words the check allows.
    std::string dataCompress = "auto";
    std::string dataManifest;
    CLI::App* dataCommand = app.add_subcommand("data", "Build a screen saver data file from files or folders");
    dataCommand->add_option("INPUT", data.inputs, "Member files, or folders whose files become members")
        ->option_text("...");
    dataCommand->add_option("-o,--output", data.output, "Data file to write (required)")->required()->option_text("FILE");
    dataCommand->add_option("--manifest", dataManifest, "TOML manifest listing header texts and members")
        ->option_text("FILE");
    dataCommand->add_option("--title", data.title, "Saver title in the header (at most 63 bytes)")->option_text("TEXT");
    dataCommand->add_option("--movie-name", data.movieName, "Movie file name in the header (at most 63 bytes)")->option_text("NAME");
    dataCommand->add_option("--web-address", data.webAddress, "Web address in the header (at most 255 bytes)")->option_text("URL");
    dataCommand->add_option("--caption", data.caption, "Caption of the web address (at most 255 bytes)")->option_text("TEXT");
    dataCommand->add_option("--installer-mode", data.installerMode, "installerMode field (3: member 1 is the splash movie)")
        ->option_text("NUMBER");
    dataCommand->add_option("--compress", dataCompress, "When to compress members: auto (default: when smaller), always or never")
        ->check(oneOf({"auto", "always", "never"}))
        ->option_text("WHEN");
    // One value per occurrence, so member files may follow these options.
    dataCommand->add_option("--store", data.stored, "Member name to keep unchanged (repeatable)")
        ->allow_extra_args(false)
        ->option_text("NAME");
    dataCommand->add_option("--movie-copy", data.movieCopies,
                            "Add a member with this name that copies the splash movie (placed first; repeatable)")
        ->allow_extra_args(false)
        ->option_text("NAME");
    addCompressionOptions(*dataCommand, dataDictionary, dataLiterals);
    bool preparePictures = false;
    std::string dataMaxSize;
    // The flag's option object is kept so that --max-size can be made to need it.
    CLI::Option* prepare = dataCommand->add_flag(
        "--prepare-pictures", preparePictures,
        "Prepare the pictures among the members as sspack pictures does: turned upright, scaled down, stored as "
        "baseline JPEG unless already right and smaller; pictures that cannot be taken are left out with a warning");
    addMaxSizeOption(*dataCommand, dataMaxSize)->needs(prepare);
    dataCommand->add_flag("--werror", data.warningsAreErrors, "Treat warnings as errors: write nothing if any");

    ReadOptions list;
    std::string listType;
    CLI::App* listCommand = app.add_subcommand("list", "Show the header and slots of an installer or the members of a data file");
    addReadOptions(*listCommand, list, listType);

    ReadOptions verify;
    std::string verifyType;
    CLI::App* verifyCommand = app.add_subcommand("verify", "Check every structural rule and expand every compressed entry");
    addReadOptions(*verifyCommand, verify, verifyType);

    ReadOptions extract;
    std::string extractType;
    CLI::App* extractCommand = app.add_subcommand("extract", "Write every entry or member into a folder");
    addReadOptions(*extractCommand, extract, extractType);
    extractCommand->add_option("-d,--directory", extract.directory, "Folder to write into (required)")
        ->required()
        ->option_text("FOLDER");

    // A folder given alone, as when it is dropped on the program, gets "pictures" put in front of
    // it, so it parses as "pictures FOLDER".
    std::vector<std::string> arguments = normalisedArguments(argc, argv);
    if (isDroppedFolder(arguments))
        arguments.insert(arguments.begin(), "pictures");
    // commandProblem looks at the arguments before CLI11 does. Any problem it finds is reported as
    // a usage error, code kExitUsage.
    if (const std::optional<std::string> problem = commandProblem(arguments)) {
        std::cerr << "sspack: " << *problem << '\n';
        return kExitUsage;
    }
    try {
        std::reverse(arguments.begin(), arguments.end()); // CLI11 takes them last first
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the parse error. It gives 0 for --help and
        // --version, which becomes kExitOk; every other parse error becomes kExitUsage.
        const int status = app.exit(e);
        return status == 0 ? kExitOk : kExitUsage;
    }
    // All three texts are converted whichever command ran; only the running command's settings are
    // read.
    list.type = fileType(listType);
    verify.type = fileType(verifyType);
    extract.type = fileType(extractType);

    try {
        if (*picturesCommand) {
            pictures.show.shuffle = order == "shuffle";
            pictures.show.fill = fit == "fill";
            applyMaxSize(picturesMaxSize, pictures.prepare);
            // The signing options are checked together only when --sign was given; a problem found
            // there is a usage error.
            if (picturesSign) {
                if (const std::optional<std::string> problem = signingUsageProblem(picturesSigning)) {
                    std::cerr << "sspack: " << *problem << " (sspack pictures --help lists the options)\n";
                    return kExitUsage;
                }
                pictures.signing = picturesSigning;
            }
            return runPictures(pictures);
        }
        if (*buildCommand) {
            if (!stubOverride.empty())
                build.overrides.stub = stubOverride;
            // Each item is split at its first '=', so the file may contain more '=' signs:
            // "readme=a=b.txt" gives role "readme" and file "a=b.txt". A missing '=' or an empty
            // role is a usage error. When a role is repeated, the last file wins. Unknown roles
            // are refused later, by slotSources.
            for (const std::string& item : slotOverrides) {
                const auto equals = item.find('=');
                if (equals == std::string::npos || equals == 0) {
                    std::cerr << "sspack: --slot " << item << ": expected ROLE=FILE\n";
                    return kExitUsage;
                }
                build.overrides.slotFiles[item.substr(0, equals)] = item.substr(equals + 1);
            }
            // nullopt when --dictionary was not given, which leaves the manifest's [compression]
            // in force.
            build.overrides.dictionarySize = buildDictionary;
            if (!buildLiterals.empty())
                build.overrides.literals = parseLiterals(buildLiterals);
            if (signRequested) {
                if (const std::optional<std::string> problem = signingUsageProblem(signing)) {
                    std::cerr << "sspack: " << *problem << " (sspack build --help lists the options)\n";
                    return kExitUsage;
                }
                build.signing = signing;
            }
            return runBuild(build);
        }
        if (*dataCommand) {
            if (!dataManifest.empty())
                data.manifest = dataManifest;
            // Dereferenced directly, which relies on parseCompressChoice reading each of the three
            // words the --compress check lets through.
            data.compress = *parseCompressChoice(dataCompress);
            data.dictionarySize = dataDictionary;
            if (!dataLiterals.empty())
                data.literals = parseLiterals(dataLiterals);
            if (preparePictures) {
                // Giving preparePictures a value turns picture preparation on with default
                // settings; --max-size is then applied on top of them.
                data.preparePictures = PrepareSettings{};
                applyMaxSize(dataMaxSize, *data.preparePictures);
            }
            return runData(data);
        }
        if (*listCommand)
            return runList(list);
        if (*verifyCommand)
            return runVerify(verify);
        // Since one command is required, this line is reached only for extract.
        return runExtract(extract);
    } catch (const ToolError& e) {
        std::cerr << "sspack: " << e.what() << '\n';
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "sspack: " << e.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "sspack: out of memory\n";
    }
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    useSystemCodePage();
    // run's status is returned unchanged, after the wait when the console closes with the program.
    const int status = run(argc, argv);
    // A folder dropped on sspack.exe opens a console that closes with it: the summary or the error
    // stays until the author has read it.
    if (consoleClosesWithProgram())
        waitForKeyBeforeClosing();
    return status;
}

// sspack: builds, lists, verifies and extracts screen saver installers and data files.
#include "command_line.h"
#include "commands.h"
#include "native_text.h"
#include "tool_error.h"
#include "version.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

using namespace sspack;

void addCompressionOptions(CLI::App& command, std::optional<unsigned>& dictionary, std::string& literals)
{
    command.add_option("--dictionary", dictionary, "Implosion dictionary size: 1024, 2048 or 4096 (default 4096)")
        ->check(oneOf({"1024", "2048", "4096"}))
        ->option_text("SIZE");
    command.add_option("--literals", literals, "Literal coding: binary or ascii (default: whichever gives the smaller stream)")
        ->check(oneOf({"binary", "ascii"}))
        ->option_text("CODING");
}

void addReadOptions(CLI::App& command, ReadOptions& options, std::string& type)
{
    command.add_option("FILE", options.file, "Installer or data file (required)")->required()->option_text(" ");
    command.add_option("--offset", options.offset, "Package offset in an installer (default: from the stub's marker)")
        ->option_text("BYTES");
    command.add_option("--type", type, "Read the file as: auto (default: recognise it), installer or data")
        ->check(oneOf({"auto", "installer", "data"}))
        ->option_text("TYPE");
}

FileType fileType(const std::string& type)
{
    if (type == "installer")
        return FileType::installer;
    if (type == "data")
        return FileType::data;
    return FileType::automatic;
}

} // namespace

int main(int argc, char** argv)
{
    useSystemCodePage();
    CLI::App app{"sspack " + std::string(kVersion) +
                     ": builds, lists, verifies and extracts screen saver installers and data files",
                 "sspack"};
    app.require_subcommand(1);
    app.set_version_flag("-V,--version", "sspack " + std::string(kVersion), "Print the version and exit");
    app.failure_message(failureLine);
    app.footer("Run \"sspack COMMAND --help\" for a command's options. Exit codes: 0 done, 1 an error or a fault "
               "found, 2 a wrong command line.\n");
    for (const auto& [word, plain] : {std::pair{"SUBCOMMAND", "COMMAND"}, std::pair{"Subcommands", "Commands"},
                                      std::pair{"Positionals", "Arguments"}})
        app.get_formatter()->label(word, plain);

    BuildOptions build;
    std::optional<unsigned> buildDictionary;
    std::string buildLiterals;
    std::vector<std::string> slotOverrides;
    std::string stubOverride;
    CLI::App* buildCommand = app.add_subcommand("build", "Build an installer from a TOML manifest");
    buildCommand->add_option("MANIFEST", build.manifest, "Manifest naming the stub, settings and slot files (required)")
        ->required()
        ->option_text(" ");
    buildCommand->add_option("-o,--output", build.output, "Installer to write (required)")->required()->option_text("FILE");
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
    CLI::Option* sign =
        buildCommand->add_flag("--sign", signRequested, "Sign the installer with Authenticode (through osslsigncode)");
    const auto signingOption = [&](const char* name, auto& value, const char* valueText, const char* help) {
        buildCommand->add_option(name, value, help)->needs(sign)->option_text(valueText);
    };
    signingOption("--pkcs12", signing.pkcs12, "FILE", "With --sign: PKCS#12 file holding the certificate and its key");
    signingOption("--cert", signing.certificate, "FILE", "With --sign: certificate file (PEM or DER), used with --key");
    signingOption("--key", signing.key, "FILE", "With --sign: private key file of the certificate");
    signingOption("--password", signing.password, "TEXT", "With --sign: password of the PKCS#12 file or of the key");
    signingOption("--password-file", signing.passwordFile, "FILE", "With --sign: file holding that password");
    signingOption("--timestamp", signing.timestampUrl, "URL", "With --sign: URL of an Authenticode timestamp server");

    DataOptions data;
    std::optional<unsigned> dataDictionary;
    std::string dataLiterals;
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

    std::vector<std::string> arguments = normalisedArguments(argc, argv);
    if (const std::optional<std::string> problem = commandProblem(arguments)) {
        std::cerr << "sspack: " << *problem << '\n';
        return kExitUsage;
    }
    try {
        std::reverse(arguments.begin(), arguments.end()); // CLI11 takes them last first
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? kExitOk : kExitUsage;
    }
    list.type = fileType(listType);
    verify.type = fileType(verifyType);
    extract.type = fileType(extractType);

    try {
        if (*buildCommand) {
            if (!stubOverride.empty())
                build.overrides.stub = stubOverride;
            for (const std::string& item : slotOverrides) {
                const auto equals = item.find('=');
                if (equals == std::string::npos || equals == 0) {
                    std::cerr << "sspack: --slot " << item << ": expected ROLE=FILE\n";
                    return kExitUsage;
                }
                build.overrides.slotFiles[item.substr(0, equals)] = item.substr(equals + 1);
            }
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
            data.compress = *parseCompressChoice(dataCompress);
            data.dictionarySize = dataDictionary;
            if (!dataLiterals.empty())
                data.literals = parseLiterals(dataLiterals);
            return runData(data);
        }
        if (*listCommand)
            return runList(list);
        if (*verifyCommand)
            return runVerify(verify);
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

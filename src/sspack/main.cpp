// sspack: builds, lists, verifies and extracts screen saver installers and data files.
#include "commands.h"
#include "native_text.h"
#include "tool_error.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

using namespace sspack;

const std::map<std::string, FileType> kTypes = {
    {"auto", FileType::automatic}, {"installer", FileType::installer}, {"data", FileType::data}};

void addCompressionOptions(CLI::App& command, std::optional<unsigned>& dictionary, std::string& literals)
{
    command.add_option("--dictionary", dictionary, "Implosion dictionary size: 1024, 2048 or 4096 (default 4096)")
        ->check(CLI::IsMember({1024u, 2048u, 4096u}));
    command.add_option("--literals", literals, "Literal coding: binary or ascii (default: whichever gives the smaller stream)")
        ->check(CLI::IsMember({"binary", "ascii"}));
}

void addReadOptions(CLI::App& command, ReadOptions& options)
{
    command.add_option("FILE", options.file, "Installer or data file")->required();
    command.add_option("--offset", options.offset,
                       "Package offset in an installer (default: from the stub's marker)");
    command.add_option("--type", options.type, "File type: auto (default), installer or data")
        ->transform(CLI::CheckedTransformer(kTypes));
}

} // namespace

int main(int argc, char** argv)
{
    useSystemCodePage();
    CLI::App app{"sspack: builds, lists, verifies and extracts screen saver installers and data files"};
    app.require_subcommand(1);

    BuildOptions build;
    std::optional<unsigned> buildDictionary;
    std::string buildLiterals;
    std::vector<std::string> slotOverrides;
    std::string stubOverride;
    CLI::App* buildCommand = app.add_subcommand("build", "Build an installer from a TOML manifest");
    buildCommand->add_option("MANIFEST", build.manifest, "Manifest naming the stub, settings and slot files")
        ->required()
        ->check(CLI::ExistingFile);
    buildCommand->add_option("-o,--output", build.output, "Installer to write")->required();
    buildCommand->add_option("--stub", stubOverride, "Installer stub to use instead of the manifest's");
    buildCommand->add_option("--slot", slotOverrides,
                             "ROLE=FILE: file for a slot instead of the manifest's (roles: compression_library, "
                             "flash_installer, splash, licence, readme, engine, support7, data_file, support9, "
                             "support10)");
    addCompressionOptions(*buildCommand, buildDictionary, buildLiterals);
    SigningOptions signing;
    bool signRequested = false;
    CLI::Option* sign =
        buildCommand->add_flag("--sign", signRequested, "Sign the installer with Authenticode (through osslsigncode)");
    const auto signingOption = [&](const char* name, auto& value, const char* help) {
        buildCommand->add_option(name, value, help)->needs(sign);
    };
    signingOption("--pkcs12", signing.pkcs12, "With --sign: PKCS#12 file holding the certificate and its key");
    signingOption("--cert", signing.certificate, "With --sign: certificate file (PEM or DER), used with --key");
    signingOption("--key", signing.key, "With --sign: private key file of the certificate");
    signingOption("--password", signing.password, "With --sign: password of the PKCS#12 file or of the key");
    signingOption("--password-file", signing.passwordFile, "With --sign: file holding that password");
    signingOption("--timestamp", signing.timestampUrl, "With --sign: URL of an Authenticode timestamp server");

    DataOptions data;
    std::optional<unsigned> dataDictionary;
    std::string dataLiterals;
    std::string dataCompress = "auto";
    std::string dataManifest;
    CLI::App* dataCommand = app.add_subcommand("data", "Build a screen saver data file from files or folders");
    dataCommand->add_option("INPUT", data.inputs, "Member files, or folders whose files become members");
    dataCommand->add_option("-o,--output", data.output, "Data file to write")->required();
    dataCommand->add_option("--manifest", dataManifest, "TOML manifest listing header texts and members");
    dataCommand->add_option("--title", data.title, "Saver title in the header");
    dataCommand->add_option("--movie-name", data.movieName, "Movie file name in the header");
    dataCommand->add_option("--web-address", data.webAddress, "Web address in the header");
    dataCommand->add_option("--caption", data.caption, "Caption of the web address");
    dataCommand->add_option("--installer-mode", data.installerMode, "installerMode field (3: member 1 is the splash movie)");
    dataCommand->add_option("--compress", dataCompress, "auto (default: when smaller), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    // One value per occurrence, so member files may follow these options.
    dataCommand->add_option("--store", data.stored, "Member name to keep unchanged (repeatable)")
        ->allow_extra_args(false);
    dataCommand->add_option("--movie-copy", data.movieCopies,
                            "Add a member with this name that copies the splash movie (placed first; repeatable)")
        ->allow_extra_args(false);
    addCompressionOptions(*dataCommand, dataDictionary, dataLiterals);

    ReadOptions list;
    CLI::App* listCommand = app.add_subcommand("list", "Show the header and slots of an installer or the members of a data file");
    addReadOptions(*listCommand, list);

    ReadOptions verify;
    CLI::App* verifyCommand = app.add_subcommand("verify", "Check every structural rule and expand every compressed entry");
    addReadOptions(*verifyCommand, verify);

    ReadOptions extract;
    CLI::App* extractCommand = app.add_subcommand("extract", "Write every entry or member into a folder");
    addReadOptions(*extractCommand, extract);
    extractCommand->add_option("-d,--directory", extract.directory, "Folder to write into")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? kExitOk : kExitUsage;
    }

    try {
        if (*buildCommand) {
            if (!stubOverride.empty())
                build.overrides.stub = stubOverride;
            for (const std::string& item : slotOverrides) {
                const auto equals = item.find('=');
                if (equals == std::string::npos || equals == 0)
                    throw ToolError("--slot " + item + ": expected ROLE=FILE");
                build.overrides.slotFiles[item.substr(0, equals)] = item.substr(equals + 1);
            }
            build.overrides.dictionarySize = buildDictionary;
            if (!buildLiterals.empty())
                build.overrides.literals = parseLiterals(buildLiterals);
            if (signRequested) {
                if (const std::optional<std::string> problem = signingUsageProblem(signing)) {
                    std::cerr << "sspack build: " << *problem << "\nRun with --help for more information.\n";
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

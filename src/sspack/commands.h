// The subcommands of sspack, each returning the process exit status.
#pragma once

#include "manifest.h"
#include "picture_prepare.h"
#include "signer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sspack {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // an error, or faults found
inline constexpr int kExitUsage = 2;

enum class FileType { automatic, installer, data };

struct BuildOptions {
    std::filesystem::path manifest;
    std::filesystem::path output;
    BuildOverrides overrides;
    std::optional<SigningOptions> signing;
    bool warningsAreErrors = false;
};

struct DataOptions {
    std::vector<std::filesystem::path> inputs; // files and folders
    std::optional<std::filesystem::path> manifest;
    std::filesystem::path output;
    std::optional<std::string> title, movieName, webAddress, caption;
    std::optional<std::int32_t> installerMode;
    CompressChoice compress = CompressChoice::automatic;
    std::vector<std::string> stored;     // member names kept unchanged
    std::vector<std::string> movieCopies; // names of members that copy the splash movie
    std::optional<unsigned> dictionarySize;
    std::optional<dcl::LiteralMode> literals;
    std::optional<PrepareSettings> preparePictures; // the pictures among the members prepared
    bool warningsAreErrors = false;
};

struct ReadOptions {
    std::filesystem::path file;
    std::optional<std::uint32_t> offset;
    FileType type = FileType::automatic;
    std::filesystem::path directory; // extract only
};

int runBuild(const BuildOptions& options);
int runData(const DataOptions& options);
int runList(const ReadOptions& options);
int runVerify(const ReadOptions& options);
int runExtract(const ReadOptions& options);

} // namespace sspack

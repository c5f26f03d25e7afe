// Authenticode signing of a built installer through osslsigncode, then the checks that the
// signature verifies and that the checksum trailer still matches. Every failure is a ToolError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace sspack {

struct SigningOptions {
    std::optional<std::filesystem::path> pkcs12;      // the certificate and key in one file, or
    std::optional<std::filesystem::path> certificate; // a PEM or DER certificate (chain)
    std::optional<std::filesystem::path> key;         // and its private key
    std::optional<std::string> password;              // of the PKCS#12 file or of the key
    std::optional<std::filesystem::path> passwordFile;
    std::optional<std::string> timestampUrl;
};

// Why the options cannot sign (a usage error), or nothing.
std::optional<std::string> signingUsageProblem(const SigningOptions& options);

// What can be checked before the installer is built: the tool is there, the files are readable
// and the options are complete. Gives osslsigncode's path.
std::filesystem::path prepareSigning(const SigningOptions& options);

// Signs the installer's bytes into output and checks the result; output appears only when
// everything succeeded, and every file made on the way is removed.
void signInstaller(const std::filesystem::path& tool, const SigningOptions& options,
                   std::span<const std::uint8_t> installer, const std::filesystem::path& output);

} // namespace sspack

// Signing through osslsigncode: its arguments, its failures in words, and the checks after it.
#include "signer.h"

#include "file_io.h"
#include "signature_reader.h"
#include "native_text.h"
#include "tool_error.h"
#include "tool_runner.h"
#include "verifier.h"

#include <checksum_trailer.h>

#include <fstream>
#include <vector>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// The name findTool looks for; on Windows it tries it with ".exe" beside sspack.exe before PATH.
constexpr char kTool[] = "osslsigncode";

#ifdef _WIN32
// Thrown by prepareSigning when findTool finds nothing; this text names the program's folder
// because findTool searches it before PATH.
constexpr char kMissingToolAdvice[] =
    "--sign: osslsigncode.exe was not found: put it (with the DLLs that come with it) in the folder of "
    "sspack.exe or in a folder on PATH; or build without --sign and sign with the Windows SDK's signtool";
#else
constexpr char kMissingToolAdvice[] =
    "--sign: osslsigncode was not found on PATH; install it (Debian: osslsigncode) or build without --sign";
#endif

// Files made on the way, removed whatever happens.
class ScratchFiles {
public:
    // Each added path is base plus a suffix, e.g. "Saver.exe" gives "Saver.exe.sspack-signed", so
    // scratch files sit beside the output.
    explicit ScratchFiles(fs::path base)
        : base_(std::move(base))
    {
    }
    // Errors are ignored, so a path that was never created, or was already renamed away (like the
    // signed file once it becomes the output), passes silently and the destructor never throws.
    ~ScratchFiles()
    {
        for (const fs::path& file : files_) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    // The path is recorded before anything is written to it, so it is removed even if the step
    // that writes it throws.
    fs::path add(const std::string& suffix)
    {
        fs::path file = base_;
        file += suffix;
        files_.push_back(file);
        return file;
    }

private:
    fs::path base_;
    std::vector<fs::path> files_;
};

// Stops before the installer is built on a path that is missing, not a regular file, cannot be
// opened or is empty; what names the file's role in the message.
void requireReadable(const fs::path& file, const char* what)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw ToolError(std::string(what) + " " + nativeText(file) + ": no such file");
    std::ifstream in(file, std::ios::binary);
    if (!in || in.peek() == std::ifstream::traits_type::eof())
        throw ToolError(std::string(what) + " " + nativeText(file) + ": cannot be read, or is empty");
}

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "\r\nError: bad\r\nmore" gives "Error: bad", and text of only line ends gives ""; without
// another line end, the rest of the text is taken.
std::string firstLine(const std::string& text)
{
    const std::size_t start = text.find_first_not_of("\r\n");
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// osslsigncode's report of a failed signing, said in terms of what the user gave.
std::string signingFailure(const SigningOptions& options, const std::string& log)
{
    // Every message ends with osslsigncode's first line, so wording not recognised below still
    // reaches the user.
    const std::string detail = " (osslsigncode: " + firstLine(log) + ")";
    if (options.pkcs12) {
        const std::string file = nativeText(*options.pkcs12);
        if (contains(log, "mac verify failure"))
            return "wrong password for the PKCS#12 file " + file + detail;
        if (contains(log, "Failed to extract PKCS#12") || contains(log, "Failed to parse PKCS#12"))
            return file + " is not a readable PKCS#12 file" + detail;
    } else {
        // Without --pkcs12, signingUsageProblem has ensured that both certificate and key are set.
        if (contains(log, "Failed to read certificate") || contains(log, "No certificate found"))
            return nativeText(*options.certificate) + " holds no readable certificate" + detail;
        if (contains(log, "Failed to decode private key") || contains(log, "Failed to read private key")) {
            // A password-protected PEM key carries "ENCRYPTED" in its header, which tells a wrong
            // password from an unreadable key; key text without it counts as unencrypted.
            const std::string key = readText(*options.key);
            const bool encrypted = contains(key, "ENCRYPTED");
            return (encrypted ? "wrong password for the private key " : "no readable private key in ") +
                   nativeText(*options.key) + detail;
        }
        if (contains(log, "Failed to read key or certificates"))
            return "the certificate " + nativeText(*options.certificate) + " and the key " + nativeText(*options.key) +
                   " cannot be used together" + detail;
    }
    // Tested after the certificate and key cases, so that their failures are not put down to the
    // timestamp server.
    if (contains(log, "timestamp") || contains(log, "HTTP failure"))
        return "the timestamp server " + options.timestampUrl.value_or("") + " did not give a timestamp" + detail;
    return "osslsigncode could not sign the installer" + detail;
}

// Each group of up to n = 3 bytes gives four characters, digits for k <= n and '=' after: "Man"
// gives "TWFu", and "M" alone gives "TQ==".
std::string base64(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (n > 1)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// The certificates the signature carries, as PEM: osslsigncode's verify then checks the digest and
// the signature against them. Whether Windows trusts the signer is not the packer's to judge.
void writeCarriedCertificates(std::span<const std::uint8_t> table, const fs::path& pem)
{
    std::ofstream out(pem, std::ios::binary | std::ios::trunc);
    for (std::span<const std::uint8_t> certificate : carriedCertificates(table)) {
        const std::string text = base64(certificate);
        out << "-----BEGIN CERTIFICATE-----\n";
        for (std::size_t at = 0; at < text.size(); at += 64)
            out << text.substr(at, 64) << '\n';
        out << "-----END CERTIFICATE-----\n";
    }
    // The stream's failure state persists, so this one test covers every write above.
    if (!out)
        throw ToolError(nativeText(pem) + ": cannot write");
}

// Cheapest first: a certificate table, an intact checksum trailer, a readable signature, and only
// then a second osslsigncode run to verify.
void checkSigned(const fs::path& tool, const fs::path& signedFile, ScratchFiles& scratch)
{
    const std::vector<std::uint8_t> bytes = readFile(signedFile);
    format::MemorySource source(bytes);
    const format::TrailerPlacement placement = format::locateTrailer(source, bytes.size());
    if (!placement.certificates)
        throw ToolError("osslsigncode left the installer unsigned");
    // osslsigncode rewrote the file, so the trailer found in the signed bytes is judged against a
    // CRC computed afresh over them.
    if (format::judgeIntegrity(placement, format::coveredCrc(placement, bytes)) != format::Integrity::intact)
        throw ToolError("after signing, " + describeTrailer(bytes));
    const std::span<const std::uint8_t> table = certificateBytes(bytes, *placement.certificates);
    const SignatureInfo signature = readSignature(table);
    if (!signature.problem.empty())
        throw ToolError("after signing, " + signature.problem);
    const fs::path pem = scratch.add(".sspack-certificates.pem");
    const fs::path log = scratch.add(".sspack-verify.log");
    writeCarriedCertificates(table, pem);
    // -ignore-crl skips revocation lists, and the CA file holds only the signature's own
    // certificates, so this tests digest and signature rather than trust.
    const int status = runTool(tool, {"verify", "-CAfile", nativeText(pem), "-ignore-crl", "-in", nativeText(signedFile)}, log);
    if (status != 0)
        throw ToolError("the signature does not verify (osslsigncode verify: " + firstLine(readText(log)) + ")");
}

} // namespace

std::optional<std::string> signingUsageProblem(const SigningOptions& options)
{
    // True when both sides or neither are given: --pkcs12 with --cert is true == true, and no
    // option at all is false == false.
    if (options.pkcs12.has_value() == (options.certificate.has_value() || options.key.has_value()))
        return "--sign needs either --pkcs12 FILE, or --cert FILE with --key FILE";
    // Reached with one side only; without --pkcs12 this catches --cert without --key, or the
    // reverse.
    if (!options.pkcs12 && !(options.certificate && options.key))
        return "--sign needs both --cert FILE and --key FILE";
    if (options.password && options.passwordFile)
        return "give the password with --password or with --password-file, not both";
    return std::nullopt;
}

// Runs before the build, so a usage error, a missing tool or an unreadable file stops it early;
// the returned path is signInstaller's tool argument.
fs::path prepareSigning(const SigningOptions& options)
{
    if (const std::optional<std::string> problem = signingUsageProblem(options))
        throw ToolError(*problem);
    const std::optional<fs::path> tool = findTool(kTool);
    if (!tool)
        throw ToolError(kMissingToolAdvice);
    if (options.pkcs12)
        requireReadable(*options.pkcs12, "PKCS#12 file");
    if (options.certificate)
        requireReadable(*options.certificate, "certificate");
    if (options.key)
        requireReadable(*options.key, "private key");
    if (options.passwordFile)
        requireReadable(*options.passwordFile, "password file");
    return *tool;
}

void signInstaller(const fs::path& tool, const SigningOptions& options, std::span<const std::uint8_t> installer,
                   const fs::path& output)
{
    // Scratch files sit in output's directory, so the final rename stays within it.
    ScratchFiles scratch(output);
    const fs::path input = scratch.add(".sspack-unsigned");
    writeFileAtomically(input, installer);
    std::vector<std::string> arguments = {"sign"};
    if (options.pkcs12)
        arguments.insert(arguments.end(), {"-pkcs12", nativeText(*options.pkcs12)});
    else
        arguments.insert(arguments.end(), {"-certs", nativeText(*options.certificate), "-key", nativeText(*options.key)});
    if (options.passwordFile) {
        arguments.insert(arguments.end(), {"-readpass", nativeText(*options.passwordFile)});
    } else if (options.password) {
        // Through a file, so that the password never shows in the process list.
        const fs::path file = scratch.add(".sspack-password");
        {
            // The block closes the stream, flushing the password, before osslsigncode reads the
            // file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            std::error_code ignored;
            // Narrowed to the owner after the file is created and before the password goes in; a
            // failure to narrow is ignored.
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
            out << *options.password;
            if (!out)
                throw ToolError(nativeText(file) + ": cannot write");
        }
        arguments.insert(arguments.end(), {"-readpass", nativeText(file)});
    }
    if (options.timestampUrl)
        arguments.insert(arguments.end(), {"-t", *options.timestampUrl});
    const fs::path signedFile = scratch.add(".sspack-signed");
    const fs::path log = scratch.add(".sspack-sign.log");
    arguments.insert(arguments.end(), {"-in", nativeText(input), "-out", nativeText(signedFile)});
    if (runTool(tool, arguments, log) != 0)
        throw ToolError(signingFailure(options, readText(log)));
    // Checked under the scratch name, so a signature that fails any check never reaches output.
    checkSigned(tool, signedFile, scratch);
    std::error_code ec;
    // rename replaces an existing output; the scratch destructor then finds no signed file to
    // remove.
    fs::rename(signedFile, output, ec);
    if (ec)
        throw ToolError(nativeText(output) + ": cannot replace: " + ec.message());
}

} // namespace sspack

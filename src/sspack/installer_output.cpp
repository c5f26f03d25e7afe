// Building, checking and writing an installer.
#include "installer_output.h"

#include "file_io.h"
#include "native_text.h"
#include "tool_error.h"
#include "verifier.h"

#include <algorithm>

namespace sspack {

// Builds the package, then verifies the bytes while they are still in memory. A build error, or
// any finding of fault severity, becomes a ToolError that starts with context, so the caller has
// nothing to write. Findings that are only notes pass without a message.
std::vector<std::uint8_t> checkedInstaller(const PackageInput& input, const std::string& context)
{
    // The progress total is the number of slots holding a file. For example, seven filled slots
    // out of all the slots give a total of 7.
    Progress progress("compressing", static_cast<std::size_t>(std::count_if(
                                         input.slots.begin(), input.slots.end(), [](const auto& s) { return s.has_value(); })));
    std::vector<std::uint8_t> installer;
    try {
        installer = buildInstaller(input, &progress);
    } catch (const ToolError& e) {
        throw ToolError(context + ": " + e.what());
    }
    // The full check also reads the data file in slot 8 and how it uses the splash movie.
    const format::Findings findings = verifyInstaller(installer, std::nullopt);
    // Only the first fault found is reported; the findings after it are not looked at.
    for (const format::Finding& f : findings.items())
        if (f.severity == format::Severity::fault)
            throw ToolError(context + ": the installer would not work: " + f.where + ": " + f.what);
    return installer;
}

// Without signing, the bytes go to output through an atomic write and are given back unchanged.
// With signing, the signing tool writes output itself, so the result is read back from output. A
// signing failure names output and says it was not written.
std::vector<std::uint8_t> writeInstaller(const std::vector<std::uint8_t>& installer, const std::filesystem::path& output,
                                         const std::optional<Signing>& signing)
{
    if (!signing) {
        writeFileAtomically(output, installer);
        return installer;
    }
    try {
        signInstaller(signing->tool, signing->options, installer, output);
    } catch (const ToolError& e) {
        throw ToolError(nativeText(output) + ": not written: " + e.what());
    }
    return readFile(output);
}

} // namespace sspack

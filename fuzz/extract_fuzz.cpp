// Fuzz target: sspack extract of a whole installer and of a data file (the same bytes read both
// ways) into a scratch folder, with the check that nothing was written outside it: the folder
// around it holds nothing else, and nothing inside is a link.
#include "extractor.h"
#include "fuzz_oracles.h"
#include "tool_error.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Sandbox {
    fs::path root; // holds only "out", the folder extracted into
    Sandbox() : root(fs::temp_directory_path() / ("extract-fuzz-" + std::to_string(getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Sandbox() { fs::remove_all(root); }
};

const Sandbox& sandbox()
{
    static const Sandbox box;
    return box;
}

void checkNothingOutside(const Sandbox& box)
{
    for (const auto& item : fs::directory_iterator(box.root))
        fuzz::require(item.path().filename() == "out");
    if (!fs::exists(box.root / "out"))
        return;
    for (const auto& item : fs::recursive_directory_iterator(box.root / "out"))
        fuzz::require(!item.is_symlink() && (item.is_regular_file() || item.is_directory()));
}

template <typename Extract>
void extractInto(const Sandbox& box, Extract extract)
{
    std::ostringstream log;
    try {
        extract(box.root / "out", log);
    } catch (const sspack::ToolError&) {
        // refused as a whole: nothing to list
    }
    checkNothingOutside(box);
    fs::remove_all(box.root / "out");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Sandbox& box = sandbox();
    const std::span<const std::uint8_t> file(data, size);
    extractInto(box, [&](const fs::path& dir, std::ostream& log) { sspack::extractInstaller(file, std::nullopt, dir, log); });
    extractInto(box, [&](const fs::path& dir, std::ostream& log) { sspack::extractDataFile(file, dir, log); });
    return 0;
}

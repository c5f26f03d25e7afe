// Preparing pictures one after another, naming what is stored, reporting what is not.
#include "picture_batch.h"

#include "file_io.h"
#include "native_text.h"
#include "picture_kind.h"
#include "tool_error.h"

#include <datafile_format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <new>
#include <set>

namespace sspack {

namespace fs = std::filesystem;

namespace {

// Each byte is lowered through std::tolower, so what folds depends on the current C locale.
std::string folded(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Where the last name's extension starts (its dot), or the end when it has none.
std::size_t extensionAt(std::string_view name)
{
    // A dot at position 0 or right after a "\" starts a hidden name, not an extension; a dot
    // before the last "\" belongs to a folder. So "a.b\c" and "x\.cfg" both give the end, while
    // "x\photo.JPG" gives the dot.
    const std::size_t dot = name.find_last_of('.');
    const std::size_t separator = name.find_last_of('\\');
    if (dot == std::string_view::npos || dot == 0 || (separator != std::string_view::npos && dot <= separator + 1))
        return name.size();
    return dot;
}

// Whether the name already says the stored format in a form the engine takes.
bool namesFormat(std::string_view name, std::string_view extension)
{
    const std::string own = folded(name.substr(extensionAt(name)));
    // Both .jpg and .jpeg are taken for JPEG data; for the other formats the folded extension must
    // match exactly.
    if (extension == ".jpg")
        return own == ".jpg" || own == ".jpeg";
    return own == extension;
}

// Member names that keep the authors' names: each file's own name is kept for it alone, and a
// picture stored under another extension that would take another file's name, or one already
// given, is numbered ("beach (2).jpg"). Windows compares names without case, and so does this.
class MemberNamer {
public:
    // Every input name is reserved from the start, so a converted picture cannot take a name a
    // later file keeps.
    explicit MemberNamer(const std::vector<std::string>& originals)
    {
        for (const std::string& name : originals)
            reserved_.insert(folded(name));
    }

    std::string nameFor(const std::string& original, std::string_view extension)
    {
        // A name that already says the format is kept as it is and marked given.
        if (namesFormat(original, extension)) {
            given_.insert(folded(original));
            return original;
        }
        const std::string stem = original.substr(0, extensionAt(original));
        for (unsigned n = 1;; ++n) {
            // The first try has no number: beach.png stored as JPEG becomes beach.jpg, or beach
            // (2).jpg when another file is named beach.jpg. A candidate equal to the file's own
            // original name is allowed even though that name is reserved.
            const std::string candidate = stem + (n == 1 ? "" : " (" + std::to_string(n) + ")") + std::string(extension);
            const std::string key = folded(candidate);
            if ((key == folded(original) || !reserved_.contains(key)) && !given_.contains(key)) {
                given_.insert(key);
                return candidate;
            }
        }
    }

private:
    std::set<std::string> reserved_;
    std::set<std::string> given_;
};

// Files that systems leave in picture folders: thumbnail caches, folder settings, a Mac's
// metadata, and hidden files.
bool isSystemFile(const std::string& fileName)
{
    // An empty name or one starting with a dot counts as a system file, as do the three names in
    // any case.
    static constexpr std::array<std::string_view, 3> names = {"thumbs.db", "ehthumbs.db", "desktop.ini"};
    return fileName.empty() || fileName.front() == '.' ||
           std::find(names.begin(), names.end(), folded(fileName)) != names.end();
}

// The first bytes of a file, enough to know a picture by its signature.
std::vector<std::uint8_t> fileHead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ToolError(nativeText(file) + ": cannot open");
    // At most 64 bytes are read; gcount shrinks the vector for shorter files.
    std::vector<std::uint8_t> head(64);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

CompressChoice compressionFor(std::string_view extension)
{
    // JPEG and GIF data are compressed already: trying again only costs time.
    return extension == ".bmp" ? CompressChoice::automatic : CompressChoice::never;
}

struct FolderFile {
    fs::path path;
    std::string name;
};

std::vector<FolderFile> folderFiles(const fs::path& folder, std::vector<std::string>& ignored)
{
    std::vector<fs::path> paths;
    try {
        // disable_recursion_pending only stops descent into a dot folder; the folder itself is not
        // listed, since only regular files are kept.
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = nativeText(it->path().filename());
            if (it->is_directory() && !name.empty() && name.front() == '.')
                it.disable_recursion_pending(); // hidden folders: a viewer's caches, a version control's
            else if (it->is_regular_file())
                paths.push_back(it->path());
        }
    } catch (const fs::filesystem_error& e) {
        // An error while walking becomes a ToolError naming the path it came from, or the folder
        // when it names none.
        throw ToolError(nativeText(e.path1().empty() ? folder : e.path1()) + ": cannot read the folder: " +
                        e.code().message());
    }
    // Sorting full paths fixes the processing order, the numbering of clashing names and which
    // picture comes first.
    std::sort(paths.begin(), paths.end()); // the same folder always gives the same order
    std::vector<FolderFile> files;
    for (const fs::path& path : paths) {
        // The member name is relative to the folder, with "\" between folders: sub/a.jpg gives
        // sub\a.jpg.
        std::string name = nativeText(fs::relative(path, folder));
        std::replace(name.begin(), name.end(), '/', '\\');
        // Only the file's own name decides whether it is a system file; those go to ignored and
        // get no report.
        if (isSystemFile(nativeText(path.filename())))
            ignored.push_back(name);
        else
            files.push_back({path, name});
    }
    return files;
}

// One file of the folder: its first bytes say whether it is worth reading whole.
PreparedPicture readAndPrepare(const FolderFile& file, const PrepareSettings& settings, std::uint64_t& size)
{
    PreparedPicture prepared;
    try {
        // size is set before anything is read, so the report keeps it even for a skipped file.
        size = fs::file_size(file.path);
        const PictureKind kind = recognisePicture(fileHead(file.path));
        // A recognised picture over the limit is not read; sizes are shown in whole MB by shifting
        // 20 bits, so 52428800 bytes shows as 50.
        if (kind.format != PictureFormat::none && size > settings.limits.maxFileBytes) {
            prepared.skip = SkipReason::tooLarge;
            prepared.note = "too large: the file is " + std::to_string(size >> 20) + " MB, more than the " +
                            std::to_string(settings.limits.maxFileBytes >> 20) + " MB sspack takes for a picture";
        } else if (kind.format == PictureFormat::none && !hasPictureExtension(file.name)) {
            prepared.note = "not a picture"; // not read: it may be a video of gigabytes
        } else {
            prepared = preparePicture(readFile(file.path), file.name, settings);
        }
    } catch (const ToolError& e) {
        prepared = PreparedPicture{};
        prepared.skip = SkipReason::unreadable;
        prepared.note = std::string("unreadable: ") + e.what();
    } catch (const fs::filesystem_error& e) {
        prepared = PreparedPicture{};
        prepared.skip = SkipReason::unreadable;
        prepared.note = "unreadable: " + e.code().message();
    } catch (const std::bad_alloc&) {
        prepared = PreparedPicture{};
        prepared.skip = SkipReason::tooLarge;
        prepared.note = "too large: not enough memory to prepare it";
    }
    return prepared;
}

} // namespace

std::size_t PreparedPictures::count(PreparedAs outcome) const
{
    return static_cast<std::size_t>(
        std::count_if(reports.begin(), reports.end(), [&](const PictureReport& r) { return r.outcome == outcome; }));
}

std::uint64_t PreparedPictures::bytesBefore() const
{
    std::uint64_t total = 0;
    for (const PictureReport& r : reports)
        total += r.outcome == PreparedAs::skipped ? 0 : r.bytesBefore;
    return total;
}

std::uint64_t PreparedPictures::bytesAfter() const
{
    std::uint64_t total = 0;
    for (const PictureReport& r : reports)
        total += r.bytesAfter;
    return total;
}

PreparedPictures preparePictureFolder(const fs::path& folder, const PrepareSettings& settings, Progress* progress)
{
    PreparedPictures result;
    const std::vector<FolderFile> files = folderFiles(folder, result.ignored);
    std::vector<std::string> names;
    for (const FolderFile& f : files)
        names.push_back(f.name);
    MemberNamer namer(names);
    if (progress)
        progress->setTotal(files.size());
    for (const FolderFile& file : files) {
        if (progress)
            progress->step(file.name);
        // The report starts as a skip with no member and sizes 0; bytesBefore is filled in by
        // readAndPrepare.
        PictureReport report{file.name, "", PreparedAs::skipped, SkipReason::notPicture, "", 0, 0};
        PreparedPicture prepared = readAndPrepare(file, settings, report.bytesBefore);
        report.outcome = prepared.outcome;
        report.skip = prepared.skip;
        report.note = prepared.note;
        if (prepared.outcome != PreparedAs::skipped) {
            report.member = namer.nameFor(file.name, prepared.extension);
            report.bytesAfter = prepared.bytes.size();
            // The limit is tested before adding, so the error comes with the first picture past
            // kMaxMembers.
            if (result.members.size() == std::size_t(format::kMaxMembers))
                throw ToolError(nativeText(folder) + ": more than " + std::to_string(format::kMaxMembers) +
                                " pictures, which a saver's data file holds at most: split the folder");
            result.members.push_back(
                {report.member, std::move(prepared.bytes), compressionFor(prepared.extension), false, 0});
            // firstPicture is the first stored picture in sorted path order.
            if (!result.firstPicture)
                result.firstPicture = file.path;
        }
        result.reports.push_back(std::move(report));
    }
    return result;
}

std::vector<PictureReport> preparePictureMembers(std::vector<DataMemberInput>& members,
                                                 const PrepareSettings& settings, Progress* progress)
{
    std::vector<std::string> names;
    for (const DataMemberInput& m : members)
        names.push_back(m.name);
    MemberNamer namer(names);
    std::vector<PictureReport> reports;
    std::vector<DataMemberInput> kept;
    for (DataMemberInput& member : members) {
        if (progress)
            progress->step(member.name);
        // Members marked movieCopy are kept untouched, with no report.
        if (member.movieCopy) {
            kept.push_back(std::move(member));
            continue;
        }
        PreparedPicture prepared = preparePicture(member.content, member.name, settings);
        // A member that is not a picture is kept as it is and not reported; a picture skipped for
        // another reason is reported and dropped from the members.
        if (prepared.outcome == PreparedAs::skipped && prepared.skip == SkipReason::notPicture) {
            kept.push_back(std::move(member));
            continue;
        }
        PictureReport report{member.name, "", prepared.outcome, prepared.skip, prepared.note, member.content.size(),
                             prepared.bytes.size()};
        if (prepared.outcome != PreparedAs::skipped) {
            report.member = namer.nameFor(member.name, prepared.extension);
            // The prepared picture replaces the member's name and content in place.
            member.name = report.member;
            member.content = std::move(prepared.bytes);
            kept.push_back(std::move(member));
        }
        reports.push_back(std::move(report));
    }
    // members keeps only what was kept, in its original order.
    members = std::move(kept);
    return reports;
}

std::string skippedLine(const PictureReport& report)
{
    // For example "sub\a.jpg: not a picture: skipped".
    return report.source + ": " + report.note + ": skipped";
}

} // namespace sspack

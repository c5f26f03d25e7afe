// The readers' use of TCompressor, kept in one place.
#include "package/expansion.h"

#include "base/result_codes.h"
#include "package/file_io.h"
#include "package/pk_stuff.h"
#include "winsys/QLX_FileUtils.h"
#include "winsys/install_paths.h"

namespace package {

namespace {

LibraryScope* activeScope = nullptr;

} // namespace

LibraryScope::LibraryScope()
{
    if (!activeScope)
        activeScope = this;
}

LibraryScope::~LibraryScope()
{
    if (activeScope == this)
        activeScope = nullptr;
}

Expander::Expander()
{
    if (activeScope && activeScope->compressor_) {
        compressor_ = activeScope->compressor_;
        return;
    }
    // Not make_shared: built without type information, its control block would call into the
    // runtime's type comparison, which draws in the exception machinery.
    compressor_ = std::shared_ptr<TCompressor>(new TCompressor(installPaths().WorkDir));
    // A library that failed to load is tried again by the next expansion, as without a scope.
    if (activeScope && compressor_->loaded)
        activeScope->compressor_ = compressor_;
}

Expander::~Expander() = default;

bool Expander::loaded() const
{
    return compressor_->loaded;
}

std::int32_t Expander::expandToFile(const std::string& target, std::span<const std::uint8_t> data)
{
    return compressor_->expandToFile(target, data.data(), data.size());
}

std::uint32_t Expander::writtenCrc() const
{
    return compressor_->outputCrc;
}

std::int32_t checkExpandedFile(const std::string& target, std::int64_t expectedSize)
{
    const std::int64_t size = fileSizeOf(target);
    if (size < 0)
        return result::fileMissing;
    return size == expectedSize ? 0 : result::sizeMismatch;
}

} // namespace package

// The patchable package offset. The marker makes the constant findable in the executable's bytes;
// volatile keeps the compiler from folding the unpatched value into the code that reads it.
#include "package/package_offset.h"

#include "package_offset_marker.h"

namespace {
constinit volatile format::PackageOffsetBlock packageOffsetBlock = format::makePackageOffsetBlock();
}

std::uint32_t packageOffset()
{
    return format::packageOffsetOf(packageOffsetBlock);
}

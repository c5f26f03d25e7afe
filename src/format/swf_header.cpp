// The movie header's signature and version range.
#include "swf_header.h"

namespace format {

bool isSwfSignature(std::string_view signature)
{
    using namespace std::string_view_literals; // no length count at run time
    return signature == "FWS"sv || signature == "CWS"sv;
}

SwfVersionCheck checkSwfVersion(std::uint8_t version)
{
    if (version > kNewestSwfVersion) return SwfVersionCheck::tooNew;
    if (version < kOldestSwfVersion) return SwfVersionCheck::tooOld;
    return SwfVersionCheck::accepted;
}

} // namespace format

// The item texts of the installer's refusals for the host, where its string table does not exist;
// the fuzz targets run the installer's checks and never show their messages.
#include "package/reader_messages.h"

namespace package {

std::string entryItem(std::size_t slot, const std::string& name)
{
    return "entry " + std::to_string(slot) + " " + name;
}

std::string memberItem(std::int32_t number, const std::string& name)
{
    return "member " + std::to_string(number) + " " + name;
}

std::string titleItem(const std::string& title)
{
    return "saver title " + title;
}

} // namespace package

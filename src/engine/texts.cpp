/*
 * Reads the program's string table and fills up to two "%s" markers, in order.
 */
#include "texts.h"

#include <windows.h>

namespace engine {

std::string text(unsigned id)
{
    char buffer[512] = {};
    // LoadStringA returns 0 for a missing id, which gives an empty string.
    const int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string text(unsigned id, const std::string& first, const std::string& second)
{
    std::string result = text(id);
    // With only one fill given the second is empty, so a second "%s" is removed.
    const std::string* fills[] = {&first, &second};
    std::size_t from = 0;
    for (const std::string* fill : fills) {
        const std::size_t at = result.find("%s", from);
        if (at == std::string::npos) {
            break;
        }
        result.replace(at, 2, *fill);
        // The search resumes after the inserted text, so a "%s" inside a fill stays: "Remove %s
        // from %s?" with "%s" and "B" gives "Remove %s from B?".
        from = at + fill->size();
    }
    return result;
}

} // namespace engine

// Path texts in the system's narrow encoding.
#include "native_text.h"

#include <climits>
#include <clocale>
#include <cwchar>

namespace sspack {

void useSystemCodePage()
{
#ifdef _WIN32
    // The C library starts in the "C" locale, which maps bytes 0x80 to 0xFF to U+0080 to U+00FF:
    // right for Latin-1, wrong for the code page's own letters (0x80 is the euro sign in 1252).
    std::setlocale(LC_ALL, "");
#endif
}

std::string nativeText(const std::filesystem::path& path)
{
#ifdef _WIN32
    std::string text;
    std::mbstate_t state{};
    for (const wchar_t c : path.native()) {
        char bytes[MB_LEN_MAX];
        const std::size_t n = std::wcrtomb(bytes, c, &state);
        if (n == static_cast<std::size_t>(-1)) {
            text += '?'; // no such letter in the code page
            state = std::mbstate_t{};
        } else {
            text.append(bytes, n);
        }
    }
    return text;
#else
    return path.string();
#endif
}

} // namespace sspack

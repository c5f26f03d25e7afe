// String-table access through LoadString; texts are ANSI bytes as the table stores them.
#include "base/resource_text.h"

#include <windows.h>

std::string resourceText(unsigned id)
{
    std::string text(1024, '\0');
    int length = LoadStringA(GetModuleHandleA(nullptr), id, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}


// Reads texts from the installer's string table.
#pragma once

#include <string>

// The text with this identifier; empty when the table has none.
std::string resourceText(unsigned id);


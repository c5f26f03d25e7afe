// The command line split into arguments by the rules the C runtime gives programs, which the
// installer's switches and quoted paths have always relied on; the installer links no C runtime.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's name. Arguments are separated by spaces and tabs; double
// quotes group spaces into one argument and are removed; 2n backslashes before a quote give n
// backslashes and the quote groups, 2n+1 give n and a literal quote; other backslashes stay as
// they are; "" inside quotes gives a literal quote. The program's name ends at the first space
// or tab, or at its closing quote when it starts with one.
std::vector<std::string> splitArguments(std::string_view line);

// For the stand-ins: options read from the environment, and a call log a test can read, one line
// per call, in the file an environment variable names.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace stand_in {

// The variable's value; empty when unset.
inline std::string environment(const char* name)
{
    char value[MAX_PATH] {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Appends line to the file that logVariable names; nothing when it is unset.
inline void appendLine(const char* logVariable, const std::string& line)
{
    const std::string path = environment(logVariable);
    if (path.empty()) return;
    if (FILE* log = std::fopen(path.c_str(), "ab")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

} // namespace stand_in

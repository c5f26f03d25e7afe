// The run's log ("/log=PATH"): one UTF-8 line per event, each with its local time and the run's id,
// appended as it happens, so that what a run did survives however it ends. Without a log each call
// returns at once; a log that cannot be written is skipped and never changes the install.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace install_log {

// Starts logging to path (appending); an empty path logs nothing.
void start(const std::string& path);
bool active();

// One line, after the local time and the run's id. Line breaks in text are escaped.
void line(const std::string& text);

// "label: detail" as one line.
void note(const char* label, const std::string& detail);

// "step name: result" as one line; gives result back, so a step can be logged where it runs.
int32_t step(const char* name, int32_t result);

// A message's caption and text, escaped onto one line, and whether it was shown.
void message(const std::string& caption, const std::string& text, bool shown);

// A registry key as the log names it: "HKLM\path" or "HKCU\path", and " [32-bit view]" for
// HKEY_LOCAL_MACHINE under WoW64, where the system redirects the key into Wow6432Node.
std::string keyName(HKEY root, const std::string& path);

// The pieces of a line, for tests: a message text with its backslashes and line breaks escaped
// ("\\", "\n"), and ANSI text converted to UTF-8.
std::string escaped(const std::string& text);
std::string utf8FromAnsi(const std::string& text);

} // namespace install_log

// The run's plain-text log ("/log=PATH"): every line appended as it happens, so that what a run
// did survives however it ends. Without a log each call returns at once; a log that cannot be
// written is skipped and never changes the install.
#pragma once

#include <cstdint>
#include <string>

namespace install_log {

// Starts logging to path (appending); an empty path logs nothing.
void start(const std::string& path);
bool active();

// One line, after the local time.
void line(const std::string& text);

// "label: detail" as one line.
void note(const char* label, const std::string& detail);

// "step name: result" as one line; gives result back, so a step can be logged where it runs.
int32_t step(const char* name, int32_t result);

// A message's caption and text, word for word, and whether it was shown.
void message(const std::string& caption, const std::string& text, bool shown);

} // namespace install_log

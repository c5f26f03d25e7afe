// The start and the end of a run as the log and the message policy see them.
#pragma once

// Before anything else runs: the message policy of "/silent" (no message, no system error box and
// no crash dialog shown), and with "/log=PATH" the log and its header (installer version, Windows
// version and kind, 32- or 64-bit, command line, the installer's full path, the account and
// whether it runs elevated).
void startRun();

// The exit code, as the run's last log line.
void endRun(int exitCode);

// endRun, then the process ends at once with exitCode: no exit-time code of the runtime or of the
// program's objects runs.
[[noreturn]] void endRunNow(int exitCode);

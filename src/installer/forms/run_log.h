// The start and the end of a run as the log and the message policy see them.
#pragma once

// Before anything else runs: the message policy of "/silent" (no message and no system error box
// shown), and with "/log=PATH" the log and its header (installer version, Windows version and kind, 32- or 64-bit, command line).
void startRun();

// The exit code, as the run's last log line.
void endRun(int exitCode);

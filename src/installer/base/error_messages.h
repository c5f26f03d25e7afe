// Turns result codes into the texts and dialogs the user sees: the message of a failed file step
// and the final report of a failed start-up.
#pragma once

#include <cstdint>
#include <string>

// The system's codes for a full disk.
bool isDiskFull(int32_t code);

// The text showInstallError shows for a code and file.
std::string installErrorText(int32_t code, const std::string& file);
void showInstallError(int32_t code, const std::string& file);

// The report of a work directory that could not be made in the temporary files folder (with a
// final backslash): what went wrong by the system's code, and what the user can do.
std::string workDirFailureText(int32_t code, const std::string& folder);
void reportWorkDirFailure(int32_t code, const std::string& folder);

// The final report of a failed start-up; -454 (the user already declined) shows nothing, a full
// disk says so rather than blame the installer file.
void reportStartupFailure(int32_t result);

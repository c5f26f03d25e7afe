// The Flash Player on this machine: where its control is registered and which version it is,
// whether the package's required player can run on this Windows, the decision to install the
// carried player, and starting that installer and answering its closing prompt.
#pragma once

#include "flash/flash_state.h"

#include <cstdint>
#include <string>

// Required player by the header's Flash version index (0: 7.0 r19, 1: 8.0 r22).
struct FlashVersionRequirement {
    std::int32_t major;
    std::int32_t release;
};
inline constexpr FlashVersionRequirement requiredFlashVersions[2] = {{7, 19}, {8, 22}};

// The control file named by HKCR\CLSID\{player}\InprocServer32 (not expanded). 0, or -402 when
// there is none.
std::int32_t getFlashAXPathFromRegistry(std::string& path);

// Major and release from the control file's version record; both 0 when unknown.
void getFlashPlugInVersionInfoFromFileProperties(std::int32_t& major, std::int32_t& release);

// Asks a new control instance for its version, at most attempts times, 500 ms before each;
// remembers the answer for the process and never asks again once it has one.
void getFlashPlugInVersionFromControl(std::int32_t& major, int attempts);

// The file version first, then the control (20 attempts). found is major > 0.
void detectFlashPlugIn(bool& found, std::int32_t& major, std::int32_t& release);

// The remembered major version at once, or the control asked up to attempts times. 0, or -402
// when the last attempt could not create the control or get its version.
std::int32_t waitForFlashPlugInVersion(bool& found, std::int32_t& major, int attempts);

// -1 unknown, 0 Windows 95, 1 98, 2 98 Second Edition, 3 Me, 4 NT 4.0 or earlier, 5 2000, 6 XP.
int classifyWindowsKind(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor, const char* servicePack);
int getWindowsKind();

// -455 when the required player (8 or later) cannot be installed on Windows NT 4.0.
std::int32_t verifyFlashAXInstallerCanRunOnThisMachine(std::int32_t requiredMajor);

// Deletes SystemDir\Macromed\Flash\Flash.ocx and swflash.ocx; true when one exists and stays.
bool removeOldFlashPlugInFiles();

struct FlashDecision {
    std::int32_t result = 0; // -402 when a player is needed and none is carried
    bool updateNeeded = false;
    FlashUpdateKind kind = FlashUpdateKind::none;
};
// The decision table: what the installed player and the carried one mean for this install.
FlashDecision decideFlashUpdate(bool found, std::int32_t major, std::int32_t release,
    FlashVersionRequirement required, bool carriesFlash);

// The start-up's Flash step: detection, the Windows check, the carried installer extracted, the
// decision and, when needed, the player installed. Fills flashState(); 0 to go on. A package that
// needs no player skips it all.
std::int32_t checkFlashPlugIn();

// Opens WorkDir + fileName through the shell, hidden, with "/Q". 0 started, -401 missing, the
// shell's value 1 to 32, or -7 when the shell returned 0.
std::int32_t runFlashPlugInInstaller(const std::string& fileName);

// Starts the player installer, waits for the control through a fresh detection, and marks a
// restart needed after a major update whose old files were locked.
std::int32_t installFlashPlugIn(const std::string& fileName);

// Polls up to maxPolls times (10 ms apart, handling our messages) for the player installer's
// closing prompt and answers it with its No button, once per run.
void dismissFlashInstallerPrompt(int maxPolls);
// About 10 s of polling where the program is about to ask or end; one brief look between steps.
inline constexpr int kPromptPollsBeforeEnd = 1000;
inline constexpr int kPromptPollsBetweenSteps = 10;

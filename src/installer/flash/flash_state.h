// What the Flash check decided for this run, and the player's major version once the control has
// reported it. The installer window reads the decision until the program ends.
#pragma once

#include <cstdint>

enum class FlashUpdateKind : std::uint8_t {
    none = 0,
    majorUpdate = 2,
    releaseUpdate = 3,
    cleanInstall = 4,
};

struct FlashState {
    std::int32_t requiredFlashMajor = 0;
    std::int32_t requiredFlashRelease = 0;
    bool flashUpdateNeeded = false;
    FlashUpdateKind flashUpdateKind = FlashUpdateKind::none;
    bool oldFlashFilesLocked = false; // an old player file could not be deleted
    bool restartNeeded = false;
    bool flashPromptHandled = false; // the player installer's prompt has been answered
};

FlashState& flashState();

// -1 until the control first reports its version; set at most once per process.
inline constexpr std::int32_t kFlashVersionUnknown = -1;
std::int32_t& knownFlashMajorVersion();

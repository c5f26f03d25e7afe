// What a package asks of the Flash Player: the player versions the installer knows by index, the
// index that needs no player at all, and the header settings that contradict it.
#pragma once

#include "package_format.h"

#include <cstdint>

namespace format {

// flashVersionIndex values: 0 and 1 select a required player version, 2 needs no player.
inline constexpr std::uint8_t kFlashIndexVersion7 = 0;
inline constexpr std::uint8_t kFlashIndexVersion8 = 1;
inline constexpr std::uint8_t kFlashIndexNotNeeded = 2;

enum class FlashSettingProblem {
    none,
    unknownIndex,       // an index above 2
    movieWithoutPlayer, // no player needed, but the splash is a movie
    unneededPlayer,     // no player needed, but one is carried
};

// Modes 2 and 3 play the splash movie in the player.
bool showsMovie(std::uint8_t mode);

FlashSettingProblem checkFlashSetting(const PackageHeader& header);

} // namespace format

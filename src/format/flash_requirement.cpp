// What a package asks of the Flash Player.
#include "flash_requirement.h"

namespace format {

bool showsMovie(std::uint8_t mode)
{
    return mode == static_cast<std::uint8_t>(SplashMode::movie) ||
           mode == static_cast<std::uint8_t>(SplashMode::movieReused);
}

// Index 2 is the only one checked further, since 0 and 1 already demand a player. A header with
// both a movie mode and carriesFlash set reports only movieWithoutPlayer, because the movie is
// tested first.
FlashSettingProblem checkFlashSetting(const PackageHeader& header)
{
    if (header.flashVersionIndex > kFlashIndexNotNeeded)
        return FlashSettingProblem::unknownIndex;
    if (header.flashVersionIndex != kFlashIndexNotNeeded)
        return FlashSettingProblem::none;
    if (showsMovie(header.mode))
        return FlashSettingProblem::movieWithoutPlayer;
    if (header.carriesFlash != 0)
        return FlashSettingProblem::unneededPlayer;
    return FlashSettingProblem::none;
}

} // namespace format

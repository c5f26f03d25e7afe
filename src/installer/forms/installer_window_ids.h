// Control ids of the installer window, by which a test driver finds and presses its controls.
#pragma once

namespace installer_window {

inline constexpr int kContentPanelId = 1100;
inline constexpr int kStatusLabelId = 1101;
inline constexpr int kProgressBarId = 1102;
inline constexpr int kPictureId = 1103;
inline constexpr int kMoviePanelId = 1104;
inline constexpr int kLicenseBoxId = 1105;
inline constexpr int kButtonPanelId = 1106;
inline constexpr int kInstallButtonId = 1107;
inline constexpr int kDoneButtonId = 1108;
inline constexpr int kCancelButtonId = 1109;

} // namespace installer_window

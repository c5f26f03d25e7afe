// The show itself: the pictures fitted to each monitor, changing with a cross-fade or a cut, or
// the title drifting over black when there is none. Full screen ("/s") or in a preview window.
#pragma once

#include "settings.h"

#include <windows.h>

#include <string>
#include <vector>

namespace engine {

struct ShowContent {
    std::string title;
    std::vector<std::string> files; // candidates in name order; undecodable ones are skipped
    Settings settings;
};

// Runs until the show ends: at a key, a click or real mouse movement when full screen, when the
// parent window goes in the preview. Returns the process exit code.
int runFullScreen(const ShowContent& content);
int runPreview(HWND parent, const ShowContent& content);

} // namespace engine

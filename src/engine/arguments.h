// What the system asks of a screen saver, read from its command line.
#pragma once

#include <windows.h>

#include <string_view>

namespace engine {

enum class Mode { settings, fullScreen, preview, password, uninstall };

struct Arguments {
    Mode mode = Mode::settings;
    HWND window = nullptr; // the preview's parent or the settings' owner
    bool quiet = false;    // "/u /q": no question, no message
    bool elevated = false; // "/u /elevated": the run an uninstall started elevated, which asks no more
};

Arguments parseArguments(std::string_view commandLine);

} // namespace engine

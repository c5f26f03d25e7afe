// slideshow.scr: a screen saver that shows the pictures of its data directory.
#include "arguments.h"
#include "author_defaults.h"
#include "saver_content.h"
#include "settings.h"
#include "settings_dialog.h"
#include "slide_show.h"
#include "system_functions.h"
#include "uninstall.h"

#include <windows.h>

namespace {

// The author's defaults from the data directory, with the user's own settings over them.
engine::Settings settingsOf(const engine::SaverContent& content)
{
    return engine::loadSettings(content.title, engine::authorDefaults(content.dataDir));
}

engine::ShowContent showContent(const engine::SaverContent& content)
{
    return {content.title, engine::candidatePictures(content.dataDir), settingsOf(content)};
}

// Pictures are drawn pixel for pixel where the system would otherwise scale the window up.
void becomeDpiAware()
{
    if (const auto setDpiAware = engine::systemFunctions().setProcessDpiAware) {
        setDpiAware();
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    const engine::Arguments args = engine::parseArguments(commandLine ? commandLine : "");
    const engine::SaverContent content = engine::findSaverContent();
    switch (args.mode) {
    case engine::Mode::fullScreen:
    case engine::Mode::preview: {
        becomeDpiAware();
        const bool com = SUCCEEDED(CoInitialize(nullptr));
        const engine::ShowContent show = showContent(content);
        const int code = args.mode == engine::Mode::preview ? engine::runPreview(args.window, show)
                                                            : engine::runFullScreen(show);
        if (com) {
            CoUninitialize();
        }
        return code;
    }
    case engine::Mode::uninstall:
        return engine::runUninstall(content, args);
    case engine::Mode::password:
        // No password of its own: the system's is used.
        return 0;
    case engine::Mode::settings:
        break;
    }
    return engine::runSettingsDialog(args.window, content.title, content.enginePath, settingsOf(content));
}

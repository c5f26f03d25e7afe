// The one font of the installer's windows and dialogs: MS Sans Serif, 8 points at 96 dpi.
#pragma once

#include <windows.h>

namespace ui {

HFONT defaultFont();

} // namespace ui

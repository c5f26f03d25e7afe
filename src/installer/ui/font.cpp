// The shared window font, created once and kept for the whole run: the process's end frees it.
#include "ui/font.h"

namespace ui {

HFONT defaultFont()
{
    static const HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                          "MS Sans Serif");
    return font;
}

} // namespace ui

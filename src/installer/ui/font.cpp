// The shared window font, created once and kept for the whole run.
#include "ui/font.h"

#include "ui/win_handle.h"

namespace ui {

HFONT defaultFont()
{
    static GdiObject font(CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                      "MS Sans Serif"));
    return static_cast<HFONT>(font.get());
}

} // namespace ui

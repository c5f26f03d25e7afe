// The primary screen's size and the mouse cursor shown over the application.
#pragma once

#include <windows.h>

namespace ui {

enum class Cursor { standard, hourglass };

class Screen {
public:
    static int width();
    static int height();
    static Cursor cursor();
    static void setCursor(Cursor cursor);
};

} // namespace ui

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

// Shows the hourglass for its lifetime, then the cursor that was there before.
class HourglassCursor {
public:
    HourglassCursor() : saved_(Screen::cursor()) { Screen::setCursor(Cursor::hourglass); }
    ~HourglassCursor() { Screen::setCursor(saved_); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
    Cursor saved_;
};

} // namespace ui

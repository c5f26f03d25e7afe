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

// Shows the hourglass for its lifetime, then the cursor that was there before; does nothing when
// not wanted (a run that shows no window).
class HourglassCursor {
public:
    explicit HourglassCursor(bool wanted = true) : wanted_(wanted), saved_(Screen::cursor())
    {
        if (wanted_) Screen::setCursor(Cursor::hourglass);
    }
    ~HourglassCursor()
    {
        if (wanted_) Screen::setCursor(saved_);
    }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
    bool wanted_;
    Cursor saved_;
};

} // namespace ui

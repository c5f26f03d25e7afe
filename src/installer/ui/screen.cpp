// Screen metrics and the application-wide cursor.
#include "ui/screen.h"

namespace ui {
namespace {
// The last shape setCursor chose; cursor() reports this value, so HourglassCursor can save and
// restore it without asking the system.
Cursor currentCursor = Cursor::standard;
}

int Screen::width() { return GetSystemMetrics(SM_CXSCREEN); }
int Screen::height() { return GetSystemMetrics(SM_CYSCREEN); }
Cursor Screen::cursor() { return currentCursor; }

void Screen::setCursor(Cursor cursor)
{
    currentCursor = cursor;
    // Any Cursor other than hourglass shows the arrow.
    LPCSTR shape = cursor == Cursor::hourglass ? reinterpret_cast<LPCSTR>(IDC_WAIT) : reinterpret_cast<LPCSTR>(IDC_ARROW);
    SetCursor(LoadCursorA(nullptr, shape));
}

} // namespace ui

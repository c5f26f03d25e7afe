// A panel: a plain area that holds child controls, with an optional lowered bevel.
#pragma once

#include "ui/controls.h"

namespace ui {

enum class Bevel { none, lowered };

class Panel : public Control {
public:
    Panel(HWND parent, int id, int left, int top, int width, int height, Bevel bevel, COLORREF colour);

    void setColour(COLORREF colour);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void paint();

    Bevel bevel_;
    COLORREF colour_;
};

} // namespace ui

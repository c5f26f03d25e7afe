// A panel: a plain area that holds child controls, with an optional lowered bevel, whose children
// may follow its right edge when it is resized.
#pragma once

#include "ui/controls.h"

#include <vector>

namespace ui {

enum class Bevel { none, lowered };

class Panel : public Control {
public:
    Panel(HWND parent, int id, int left, int top, int width, int height, Bevel bevel, COLORREF colour);

    // Keeps the child's distance to the panel's right edge as it is now: the child moves with the
    // edge, or with stretch its width follows it.
    void anchorRight(Control& child, bool stretch);
    void setColour(COLORREF colour);

private:
    struct Anchor {
        Control* child;
        int rightGap;
        bool stretch;
    };
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void applyAnchors(int width);
    void paint();

    Bevel bevel_;
    COLORREF colour_;
    std::vector<Anchor> anchors_;
};

} // namespace ui

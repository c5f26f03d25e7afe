// An image control that shows a BMP or JPEG picture stretched to its bounds.
#pragma once

#include "ui/controls.h"
#include "ui/win_handle.h"

#include <string>

namespace ui {

class Image final : public Control {
public:
    Image(HWND parent, int id, int left, int top, int width, int height);

    // Loads the picture by the file's extension: ".bmp" (any case) as a bitmap, anything else
    // through the system's picture loader (JPEG). False, with the image left empty, when the file
    // cannot be read or decoded.
    bool loadFromFile(const std::string& path);
    bool hasPicture() const { return static_cast<bool>(bitmap_); }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void paint();

    GdiObject bitmap_;
};

} // namespace ui

// Child controls of a form. Each wraps one Win32 control and exposes only what the installer uses.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    HWND handle() const { return hwnd_; }
    std::string text() const;
    void setText(const std::string& text);
    void setBounds(int left, int top, int width, int height);
    void setVisible(bool visible);
    bool visible() const;
    void repaint();

protected:
    Control() = default;
    void create(HWND parent, const char* className, DWORD style, DWORD exStyle, int id, int left, int top, int width,
                int height);

private:
    HWND hwnd_ = nullptr;
};

enum class Alignment { left, center };

// A static text; `centred` also centres a single line vertically.
class Label : public Control {
public:
    Label(HWND parent, int id, int left, int top, int width, int height, Alignment alignment, bool visible = true);
};

class ProgressBar : public Control {
public:
    ProgressBar(HWND parent, int id, int left, int top, int width, int height);
    void setMax(int max);
    int max() const { return max_; }
    void setPosition(int position);
    int position() const;
    void stepIt();

private:
    int max_ = 100;
};

} // namespace ui

// Child controls of a form. Each wraps one Win32 control and exposes only what the installer uses.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND handle() const { return hwnd_; }
    std::string text() const;
    void setText(const std::string& text);
    void setBounds(int left, int top, int width, int height);
    // Bounds in the parent's client coordinates.
    RECT bounds() const;
    int left() const { return bounds().left; }
    int width() const;
    void setLeft(int left);
    void setWidth(int width);
    void setVisible(bool visible);
    bool visible() const;
    void setEnabled(bool enabled);
    bool enabled() const;
    void setFocus();
    void bringToFront();
    void repaint();

    // The control behind a window of this program, or nullptr.
    static Control* fromHandle(HWND window);
    // A notification (WM_COMMAND code) the control sent to its parent.
    virtual void onCommand(int) {}

protected:
    Control() = default;
    // Controls are owned by their concrete type, never deleted through this base.
    ~Control() = default;
    // A window class for a control of this program's own, with the arrow cursor.
    static bool registerClass(const char* className, WNDPROC windowProc);
    void create(HWND parent, const char* className, DWORD style, DWORD exStyle, int id, int left, int top, int width,
                int height);

private:
    HWND hwnd_ = nullptr;
};

enum class Alignment { left, center };

// A static text; `centred` also centres a single line vertically.
class Label final : public Control {
public:
    Label(HWND parent, int id, int left, int top, int width, int height, Alignment alignment, bool visible = true);
};

class Button final : public Control {
public:
    Button(HWND parent, int id, int left, int top, int width, int height, bool visible = true);
    // A click calls Method on owner, which outlives the button.
    template <auto Method, typename Owner>
    void setOnClick(Owner* owner)
    {
        owner_ = owner;
        onClick_ = [](void* target) { (static_cast<Owner*>(target)->*Method)(); };
    }
    void onCommand(int code) override;

private:
    void* owner_ = nullptr;
    void (*onClick_)(void*) = nullptr;
};

// A read-only multi-line text box with a vertical scroll bar.
class Memo final : public Control {
public:
    Memo(HWND parent, int id, int left, int top, int width, int height);
    // Shows the text one line per text line, whatever line breaks it uses.
    void setLines(const std::string& text);
};

class ProgressBar final : public Control {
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

// A top-level window with the properties and events the installer's two windows use.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

enum class BorderStyle { single, sizeable };

class Form {
public:
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND handle() const { return hwnd_; }

    std::string caption() const;
    void setCaption(const std::string& caption);

    int left() const;
    int top() const;
    int width() const;
    int height() const;
    int clientWidth() const;
    int clientHeight() const;
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);
    void setBounds(int left, int top, int width, int height);
    void setClientSize(int width, int height);

    void setBorderStyle(BorderStyle style);
    // Only the system menu with its close box: no minimise or maximise buttons.
    void setSystemMenuOnly();
    void setStayOnTop(bool onTop);
    void setMinSize(int width, int height);

    void show();
    void hide();
    bool visible() const;
    void bringToFront();
    void repaint();

    // Asks canClose(); when allowed, calls onClose() and destroys the window. Closing the main form
    // ends the application.
    void close();

protected:
    Form() = default;
    // Forms are owned by their concrete type, never deleted through this base.
    ~Form();
    // Creates the window; derived forms call this from their constructor, then build their controls.
    void createWindow(int left, int top, int clientWidth, int clientHeight, bool visibleAtCreation);
    // Instead of createWindow, for a run that shows nothing: the form's calls on its window then
    // do nothing, and close() still runs onClose() and ends the application as for a main form.
    void createWithoutWindow();

    virtual void onShow() {}
    virtual void onResize() {}
    virtual bool canClose() { return true; }
    virtual void onClose() {}
    virtual LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    RECT windowRect() const;

    HWND hwnd_ = nullptr;
    int minWidth_ = 0;
    int minHeight_ = 0;
    bool closing_ = false;
    bool windowless_ = false;
};

} // namespace ui

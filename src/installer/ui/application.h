// The application object: task-bar title, main window, message processing and the end of the run.
#pragma once

#include <windows.h>

#include <string>

template <typename T>
union NeverDestroyed;

namespace ui {

class Form;

class Application {
public:
    // Sees each message the application's own loop takes from its queue; true marks it handled,
    // so it is not passed on to its window.
    using MessageFilter = bool (*)(MSG&);

    static Application& instance();

    void setTitle(const std::string& title);

    // The first form created becomes the main window; closing it ends the application.
    Form* mainForm() const { return mainForm_; }
    void formCreated(Form& form);
    void formDestroyed(Form& form);

    // The hidden owner of every form and dialog, made when first needed: a run that shows nothing
    // makes no window at all, which spares it the display's start-up.
    HWND handle();
    // The task-bar button appears with the first form shown; a run that shows none has none.
    void showWindow();

    void processMessages();
    void handleMessage();
    // Handles one message, waiting at most waitMs for one when none is pending.
    void handleMessage(unsigned waitMs);
    void run();
    void terminate();
    bool terminated() const { return terminated_; }

    void bringToFront();
    void minimize();
    void setMessageFilter(MessageFilter filter) { filter_ = filter; }

    int exitCode() const { return exitCode_; }
    void setExitCode(int code) { exitCode_ = code; }

private:
    friend union NeverDestroyed<Application>;
    Application();
    bool dispatch(MSG& msg);

    HWND window_ = nullptr;
    std::string title_;
    Form* mainForm_ = nullptr;
    MessageFilter filter_ = nullptr;
    bool terminated_ = false;
    int exitCode_ = 0;
};

// The top-level window that holds window (itself when it is one): its parents followed while it is a
// child. GetAncestor does this from Windows 98 on; the first Windows 95 lacks it.
HWND rootWindow(HWND window);

} // namespace ui

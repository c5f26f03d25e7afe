// A timer that calls its handler on the GUI thread while enabled.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class Timer {
public:
    Timer(unsigned intervalMs, std::function<void()> onTimer);
    // Without a handler the timer runs once: it stops at its first tick, so enabled() tells
    // whether the interval has passed.
    explicit Timer(unsigned intervalMs) : interval_(intervalMs) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void setEnabled(bool enabled);
    bool enabled() const { return id_ != 0; }

private:
    static void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD);

    unsigned interval_;
    std::function<void()> onTimer_;
    UINT_PTR id_ = 0;
    // The next enabled timer: the enabled timers are a few at most, linked through themselves.
    Timer* next_ = nullptr;
};

} // namespace ui

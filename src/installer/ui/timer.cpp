// Thread timers: their WM_TIMER messages come through the application's own message loop.
#include "ui/timer.h"

#include <utility>

namespace ui {
namespace {
// The first enabled timer; each links to the next (a map or a vector would add its code).
Timer* firstActive = nullptr;
} // namespace

Timer::Timer(unsigned intervalMs, std::function<void()> onTimer) : interval_(intervalMs), onTimer_(std::move(onTimer)) {}

Timer::~Timer()
{
    setEnabled(false);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == this->enabled()) {
        return;
    }
    if (enabled) {
        id_ = SetTimer(nullptr, 0, interval_, &Timer::timerProc);
        if (id_ != 0) {
            next_ = std::exchange(firstActive, this);
        }
    } else {
        KillTimer(nullptr, id_);
        Timer** link = &firstActive;
        while (*link != this) {
            link = &(*link)->next_;
        }
        *link = next_;
        id_ = 0;
    }
}

void CALLBACK Timer::timerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    for (Timer* timer = firstActive; timer; timer = timer->next_) {
        if (timer->id_ == id) {
            if (timer->onTimer_) {
                timer->onTimer_();
            } else {
                timer->setEnabled(false);
            }
            return;
        }
    }
}

} // namespace ui

// Thread timers: their WM_TIMER messages come through the application's own message loop.
#include "ui/timer.h"

#include <algorithm>
#include <vector>

namespace ui {
namespace {
// The enabled timers; a few at most, so a list (a map would add its tree code to the program).
std::vector<Timer*>& activeTimers()
{
    static std::vector<Timer*> timers;
    return timers;
}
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
    auto& timers = activeTimers();
    if (enabled) {
        id_ = SetTimer(nullptr, 0, interval_, &Timer::timerProc);
        if (id_ != 0) {
            timers.push_back(this);
        }
    } else {
        KillTimer(nullptr, id_);
        timers.erase(std::find(timers.begin(), timers.end(), this));
        id_ = 0;
    }
}

void CALLBACK Timer::timerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    for (Timer* timer : activeTimers()) {
        if (timer->id_ == id) {
            if (timer->onTimer_) {
                timer->onTimer_();
            }
            return;
        }
    }
}

} // namespace ui

// Thread timers: their WM_TIMER messages come through the application's own message loop.
#include "ui/timer.h"

#include <map>

namespace ui {
namespace {
std::map<UINT_PTR, Timer*>& activeTimers()
{
    static std::map<UINT_PTR, Timer*> timers;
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
    if (enabled) {
        id_ = SetTimer(nullptr, 0, interval_, &Timer::timerProc);
        activeTimers()[id_] = this;
    } else {
        KillTimer(nullptr, id_);
        activeTimers().erase(id_);
        id_ = 0;
    }
}

void CALLBACK Timer::timerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    auto found = activeTimers().find(id);
    if (found != activeTimers().end() && found->second->onTimer_) {
        found->second->onTimer_();
    }
}

} // namespace ui

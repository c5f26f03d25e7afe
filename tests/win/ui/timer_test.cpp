// Timers: each enabled timer calls its own handler from the message loop, a handler may stop its
// own timer, one without a handler runs once, and a stopped or destroyed timer calls nothing more.
#include "ui/timer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Dispatches this thread's messages until `done` holds; false when 10 s pass first.
bool pumpUntil(const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        // DWORD subtraction is unsigned, so the elapsed time stays right even if the tick count
        // wraps.
        if (GetTickCount() - start > 10000) {
            return false;
        }
        MSG msg;
        // Dispatching is what runs timer handlers; with an empty queue the wait returns after 50
        // ms or as soon as a message arrives, so the loop neither spins nor stalls.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    return true;
}

TEST(Timer, EachEnabledTimerCallsItsOwnHandler)
{
    int ticksA = 0;
    int ticksB = 0;
    ui::Timer a(10, [&] { ++ticksA; });
    ui::Timer b(10, [&] { ++ticksB; });
    // A new timer starts disabled.
    EXPECT_FALSE(a.enabled());
    a.setEnabled(true);
    b.setEnabled(true);
    EXPECT_TRUE(a.enabled());
    EXPECT_TRUE(b.enabled());
    ASSERT_TRUE(pumpUntil([&] { return ticksA >= 3 && ticksB >= 3; }));

    b.setEnabled(false);
    EXPECT_FALSE(b.enabled());
    const int stoppedAt = ticksB;
    const int countedA = ticksA;
    // Three more ticks of a give b time to show any tick it should no longer make.
    ASSERT_TRUE(pumpUntil([&] { return ticksA >= countedA + 3; }));
    EXPECT_EQ(ticksB, stoppedAt);
}

TEST(Timer, HandlerMayStopItsOwnTimerAndItCanStartAgain)
{
    int ticks = 0;
    int otherTicks = 0;
    ui::Timer other(10, [&] { ++otherTicks; });
    ui::Timer pause(10, [&] {
        ++ticks;
        pause.setEnabled(false);
    });
    other.setEnabled(true);
    pause.setEnabled(true);
    // Five ticks of the other timer give pause many chances to fire again had its handler not
    // stopped it.
    ASSERT_TRUE(pumpUntil([&] { return otherTicks >= 5; }));
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(pause.enabled());

    pause.setEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return ticks == 2; }));
    EXPECT_FALSE(pause.enabled());
    const int countedOther = otherTicks;
    ASSERT_TRUE(pumpUntil([&] { return otherTicks >= countedOther + 3; }));
    EXPECT_EQ(ticks, 2);
}

TEST(Timer, TimerWithoutHandlerStopsAtItsFirstTickAndCanStartAgain)
{
    int otherTicks = 0;
    ui::Timer other(10, [&] { ++otherTicks; });
    // Built with no handler, this timer is expected to disable itself at its first tick.
    ui::Timer once(10);
    other.setEnabled(true);
    once.setEnabled(true);
    EXPECT_TRUE(once.enabled());
    ASSERT_TRUE(pumpUntil([&] { return !once.enabled(); }));
    const int countedOther = otherTicks;
    // Three more ticks of the other timer check that it stays stopped, not just paused between
    // ticks.
    ASSERT_TRUE(pumpUntil([&] { return otherTicks >= countedOther + 3; }));
    EXPECT_FALSE(once.enabled());

    once.setEnabled(true);
    EXPECT_TRUE(once.enabled());
    ASSERT_TRUE(pumpUntil([&] { return !once.enabled(); }));
}

TEST(Timer, DestroyedTimerCallsNothingMore)
{
    int ticks = 0;
    int goneTicks = 0;
    ui::Timer keeper(10, [&] { ++ticks; });
    keeper.setEnabled(true);
    {
        ui::Timer gone(10, [&] { ++goneTicks; });
        gone.setEnabled(true);
        ASSERT_TRUE(pumpUntil([&] { return goneTicks >= 1; }));
    }
    const int goneAt = goneTicks;
    const int counted = ticks;
    // After the scope ends, five more keeper ticks pass; any call still made for the destroyed
    // timer would raise goneTicks.
    ASSERT_TRUE(pumpUntil([&] { return ticks >= counted + 5; }));
    EXPECT_EQ(goneTicks, goneAt);
}

} // namespace

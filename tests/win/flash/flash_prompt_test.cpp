// Answering the player installer's closing prompt: its No button pressed once per run, and
// nothing pressed when it does not come.
#include "flash/QLX_FlashUtils.h"

#include "flash_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Counts the No clicks seen by the prompt's window procedure; it is global, so each test resets
// it.
int noPresses = 0;

LRESULT CALLBACK promptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Counts only a BN_CLICKED notice from the control with id IDNO; every message still goes to
    // the default procedure.
    if (message == WM_COMMAND && LOWORD(wParam) == IDNO && HIWORD(wParam) == BN_CLICKED) ++noPresses;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window like the player installer's prompt, with Yes (6) and No (7) buttons.
class FakePrompt {
public:
    // RegisterClassA fails once the class already exists, and later prompts use the class
    // registered first; the buttons' ids are IDYES and IDNO, which the handler matches.
    explicit FakePrompt(const char* title)
    {
        WNDCLASSA cls {};
        cls.lpfnWndProc = promptProc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "FlashTestPrompt";
        RegisterClassA(&cls);
        window_ = CreateWindowA("FlashTestPrompt", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 150,
            nullptr, nullptr, cls.hInstance, nullptr);
        for (int id : {IDYES, IDNO})
            CreateWindowA("BUTTON", id == IDNO ? "&No" : "&Yes", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                id == IDNO ? 150 : 40, 80, 80, 24, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                cls.hInstance, nullptr);
    }
    ~FakePrompt() { DestroyWindow(window_); }
    FakePrompt(const FakePrompt&) = delete;
    FakePrompt& operator=(const FakePrompt&) = delete;

private:
    HWND window_ = nullptr;
};

TEST(FlashPrompt, NoPressedOnceThenNeverAgain)
{
    const flash_test::FlashStateGuard guard;
    noPresses = 0;
    const FakePrompt prompt("Macromedia Flash Player 7");
    // The prompt exists before the call, so the 1000 wait finds it: one No click is counted and
    // the handled flag is set.
    dismissFlashInstallerPrompt(1000);
    EXPECT_EQ(noPresses, 1);
    EXPECT_TRUE(flashState().flashPromptHandled);
    // The second call finds the run already answered and clicks nothing.
    dismissFlashInstallerPrompt(1000);
    EXPECT_EQ(noPresses, 1) << "answered already";
}

TEST(FlashPrompt, OtherWindowsAreLeftAlone)
{
    const flash_test::FlashStateGuard guard;
    noPresses = 0;
    // A title that differs only in its number is not the prompt, so nothing is clicked and the
    // flag stays false.
    const FakePrompt other("Macromedia Flash Player 8");
    dismissFlashInstallerPrompt(3);
    EXPECT_EQ(noPresses, 0);
    EXPECT_FALSE(flashState().flashPromptHandled);
}

} // namespace

// The restart question and the restart request. Run in a Wine session of its own: a restart ends
// every windowed program of the session.
#include "driver.h"
#include "winsys/windows_restart.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace driver;

namespace {

constexpr int kMessageBoxTextId = 0xFFFF; // the static text of a system message box
const std::string kQuestion =
    "The installation was successful. You must restart your computer before the new settings will take "
    "effect.\r\n\r\nDo you want to restart your computer now?";

// Whether this process's token has the privilege switched on; nullopt when it lacks it.
std::optional<bool> privilegeEnabled(const char* name)
{
    LUID luid{};
    HANDLE token = nullptr;
    if (!LookupPrivilegeValueA(nullptr, name, &luid) || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return std::nullopt;
    }
    std::vector<char> buffer(4096);
    DWORD size = 0;
    std::optional<bool> state;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), static_cast<DWORD>(buffer.size()), &size)) {
        const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID& other = privileges->Privileges[i].Luid;
            if (other.LowPart == luid.LowPart && other.HighPart == luid.HighPart) {
                state = (privileges->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
            }
        }
    }
    CloseHandle(token);
    return state;
}

std::string windowsDir()
{
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

TEST(SetPrivilege, SwitchesThePrivilegeOnAndOff)
{
    ASSERT_TRUE(privilegeEnabled("SeShutdownPrivilege").has_value()) << "the token lacks the privilege";
    EXPECT_TRUE(SetPrivilege("SeShutdownPrivilege", true));
    EXPECT_EQ(privilegeEnabled("SeShutdownPrivilege"), std::optional<bool>(true));
    EXPECT_TRUE(SetPrivilege("SeShutdownPrivilege", false));
    EXPECT_EQ(privilegeEnabled("SeShutdownPrivilege"), std::optional<bool>(false));
    EXPECT_FALSE(SetPrivilege("SeNoSuchPrivilege", true)) << "an unknown privilege cannot be switched";
}

// No leaves the session's programs running; Yes asks Windows to restart, which ends them, and
// leaves the shutdown privilege switched off again.
TEST(RestartQuestion, NoKeepsTheSessionAndYesRestartsIt)
{
    Process editor(windowsDir() + "\\notepad.exe");
    ASSERT_NE(waitForWindow(editor.id(), "Untitled - Notepad", 30s), nullptr);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        std::optional<bool> answeredYes;
        std::thread asking([&] { answeredYes = askToRestartWindows(nullptr); });
        HWND box = waitForWindow(GetCurrentProcessId(), "Installation Successful.", 20s);
        EXPECT_NE(box, nullptr) << "no restart question";
        if (box) {
            EXPECT_EQ(controlText(box, kMessageBoxTextId), kQuestion);
            EXPECT_TRUE(pressButton(box, yes ? IDYES : IDNO));
        }
        asking.join();
        EXPECT_EQ(answeredYes, std::optional<bool>(yes));
        if (yes) {
            EXPECT_TRUE(editor.waitForExit(30s).has_value()) << "the restart did not end the session's programs";
            EXPECT_EQ(privilegeEnabled("SeShutdownPrivilege"), std::optional<bool>(false));
        } else {
            Sleep(500);
            EXPECT_TRUE(editor.running()) << "No must not restart";
        }
    }
}

} // namespace

// Running a program as its debugger to see every library it loads, in the order it loads them.
#include "driver.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace driver {
namespace {

// The lowercase file name, without its directory, of an open file; empty when it cannot be told.
std::string fileNameOf(HANDLE file)
{
    char path[MAX_PATH * 2] = {};
    const DWORD length = GetFinalPathNameByHandleA(file, path, sizeof path, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof path) {
        return {};
    }
    std::string name(path, length);
    name = name.substr(name.find_last_of("\\/") + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

} // namespace

std::optional<LibraryRun> runRecordingLibraries(const std::string& program, const std::string& arguments,
                                                Duration timeout)
{
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                        nullptr, nullptr, &startup, &info)) {
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(GetLastError()));
    }
    CloseHandle(info.hThread);
    LibraryRun run;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
        DEBUG_EVENT event{};
        if (left.count() <= 0 || !WaitForDebugEvent(&event, static_cast<DWORD>(left.count()))) {
            // Ended here; detaching first would let it run on.
            TerminateProcess(info.hProcess, 1);
            DebugActiveProcessStop(info.dwProcessId);
            CloseHandle(info.hProcess);
            return std::nullopt;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile) {
                CloseHandle(event.u.CreateProcessInfo.hFile);
            }
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) {
                run.libraries.push_back(fileNameOf(event.u.LoadDll.hFile));
                CloseHandle(event.u.LoadDll.hFile);
            }
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The system's breakpoint at start is the debugger's; any other exception is the program's own.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            run.exitCode = event.u.ExitProcess.dwExitCode;
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hProcess);
            return run;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
}

} // namespace driver

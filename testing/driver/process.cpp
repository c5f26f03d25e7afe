// Starting and ending the programs a test drives.
#include "driver.h"

#include <stdexcept>
#include <utility>

namespace driver {

// Builds a command line with the program path in quotes, so a path with spaces stays one argument.
// CreateProcessA may write into its command line, which is why it gets the data of a non-const
// string. The process is started with no inherited handles. Only its process handle and id are
// kept, and a failed start throws with the system error code.
Process::Process(const std::string& program, const std::string& arguments)
{
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(GetLastError()));
    }
    // The primary thread's handle is never used, so it is closed at once. The process handle stays
    // open for the waits and for termination.
    CloseHandle(info.hThread);
    handle_ = info.hProcess;
    id_ = info.dwProcessId;
}

// The moved-from object is left with a null handle, so its destructor neither kills nor closes
// anything.
Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(std::exchange(other.id_, 0))
{
}

// A program that is still running is killed first, so a test that ends early leaves no process
// behind.
Process::~Process()
{
    if (handle_) {
        if (running()) {
            kill();
        }
        CloseHandle(handle_);
    }
}

bool Process::running() const
{
    return WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::waitForExit(Duration timeout)
{
    // The count is passed to the wait as milliseconds. A timeout or a failed wait gives nullopt,
    // and an exit code is read only once the process has ended.
    if (WaitForSingleObject(handle_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
}

void Process::kill()
{
    // Termination does not wait for the process to finish, so this waits up to five seconds for it
    // to end. The process exits with code 1.
    TerminateProcess(handle_, 1);
    WaitForSingleObject(handle_, 5000);
}

} // namespace driver

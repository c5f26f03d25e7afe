// Helpers for the Flash tests: the stand-in player control registered under the player's class
// id for a test's lifetime, its call log, and the process-wide Flash state put back afterwards.
#pragma once

#include "flash/flash_state.h"
#include "winsys/install_paths.h"
#include "winsys_test_support.h"

#include <optional>
#include <string>
#include <vector>

namespace flash_test {

// The stand-in control built with this version ("7_0_19", "8_0_22", "unversioned", ...).
std::string standInPath(const std::string& build);

// Registers a control file as the player's in-process server for the test (with an empty path,
// none), then puts back the prefix's own registration.
class RegisteredPlayer {
public:
    explicit RegisteredPlayer(const std::string& path);
    ~RegisteredPlayer();
    RegisteredPlayer(const RegisteredPlayer&) = delete;
    RegisteredPlayer& operator=(const RegisteredPlayer&) = delete;

private:
    std::optional<std::string> saved_;
};

// The calls the stand-in control received while this lives (FLASH_STAND_IN_LOG points here).
class CallLog {
public:
    CallLog();
    std::vector<std::string> lines() const;
    int count(const std::string& line) const;

private:
    winsys_test::ScratchDir dir_;
    winsys_test::ScopedEnv env_;
};

// Puts back the Flash decision state, the remembered player version and the installer paths.
class FlashStateGuard {
public:
    FlashStateGuard();
    ~FlashStateGuard();
    FlashStateGuard(const FlashStateGuard&) = delete;
    FlashStateGuard& operator=(const FlashStateGuard&) = delete;

private:
    FlashState state_;
    std::int32_t known_;
    InstallPaths paths_;
};

} // namespace flash_test

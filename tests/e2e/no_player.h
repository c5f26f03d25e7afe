// A machine without a Flash Player, or with an old one, for the time of a test: the player's
// registration (in every registry view a 32-bit program may be given) and its folder in the
// system directory are moved aside and put back afterwards.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace no_player {

class PlayerRemoved {
public:
    // systemDir: the 32-bit system directory as this program sees it, with final backslash.
    explicit PlayerRemoved(std::string systemDir);
    ~PlayerRemoved();
    PlayerRemoved(const PlayerRemoved&) = delete;
    PlayerRemoved& operator=(const PlayerRemoved&) = delete;

    // No registration in any view and no player folder.
    bool absent() const;
    const std::string& folder() const { return folder_; }

private:
    struct Registration {
        REGSAM view;
        std::optional<std::string> server;
    };
    std::vector<Registration> saved_;
    std::string folder_;
    bool folderMoved_ = false;
};

// An old player (7.0 r19) installed in place of the machine's: its control registered, and an
// older swflash.ocx beside it.
class OldPlayer {
public:
    OldPlayer(const std::string& systemDir, const std::string& control);
    ~OldPlayer();
    OldPlayer(const OldPlayer&) = delete;
    OldPlayer& operator=(const OldPlayer&) = delete;

    bool installed() const { return installed_; }
    // The registration and both files exactly as installed.
    bool unchanged() const;

private:
    PlayerRemoved removed_;
    std::string control_;
    bool installed_ = false;
};

} // namespace no_player

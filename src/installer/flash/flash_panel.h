// The movie splash: a panel that hosts one player control and plays one movie file in it, after
// checking the movie and that the installed player is recent enough for it.
#pragma once

#include "flash/movie_check.h"
#include "ui/com_ref.h"
#include "ui/panel.h"

#include <oleidl.h>

#include <cstdint>
#include <string>

class ControlSite;

class TFlashPanel final : public ui::Panel {
public:
    TFlashPanel(HWND parent, int id, int left, int top, int width, int height);
    ~TFlashPanel();

    // 0 when the movie plays (or already did, or the path is empty); else -402, -403, -404, -405,
    // -406, -410 or the system error of reading the movie.
    std::int32_t playMovie(const std::string& path);
    void stopMovie();
    void focusPlayer();

    const std::string& swfFilename() const { return swfFilename_; }
    bool hasPlayer() const { return static_cast<bool>(playerControl); }

private:
    std::int32_t checkPlayerVersion() const;
    void removePlayer();
    std::int32_t createPlayer();
    void startPlayback();
    void sendVerb(LONG verb);
    IDispatch* playerDispatch();

    std::string swfFilename_;
    MovieInfo movie;
    ComRef<IOleObject> playerControl;
    ComRef<IDispatch> playerAutomation;
    ControlSite* site_;
};

// The player is embedded through our own small container (control_site.h) and driven through its
// automation interface by the player's own dispatch ids.
#include "flash/flash_panel.h"

#include "base/result_codes.h"
#include "flash/QLX_FlashUtils.h"
#include "flash/control_site.h"
#include "flash/flash_control.h"
#include "ui/application.h"

namespace {

// The player's own dispatch ids, passed to putProperty with no lookup by name.
constexpr DISPID kMovieId = 102;
constexpr DISPID kScaleModeId = 120;
constexpr DISPID kWModeId = 133;
constexpr DISPID kMenuId = 135;
// Creation is retried with no pause between tries. The version wait pauses 500 ms before each
// attempt, so 1000 attempts can take about 500 s when no version has been remembered and the
// control never answers.
constexpr int kCreateAttempts = 10000;
constexpr int kVersionAttempts = 1000;
// Long enough for the control's own clean-up messages to arrive, short enough never to hang.
constexpr unsigned kRemovalMessageWaitMs = 100;

VARIANT integerValue(LONG value)
{
    VARIANT v {};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT booleanValue(bool value)
{
    VARIANT v {};
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

} // namespace

// site_ starts with its one reference, which the panel owns and gives up last, in the destructor.
TFlashPanel::TFlashPanel(HWND parent, int id, int left, int top, int width, int height)
    : ui::Panel(parent, id, left, top, width, height, ui::Bevel::none, RGB(255, 255, 255)),
      site_(new ControlSite(handle()))
{
}

TFlashPanel::~TFlashPanel()
{
    // Closing the control and clearing its site lets it drop its references to site_ before the
    // panel releases its own.
    if (playerControl) {
        playerControl->Close(OLECLOSE_NOSAVE);
        playerControl->SetClientSite(nullptr);
    }
    playerAutomation.reset();
    playerControl.reset();
    site_->Release();
}

std::int32_t TFlashPanel::playMovie(const std::string& path)
{
    // Asking for the same path again returns at once without restarting the movie. An empty path
    // also returns without stopping the movie already playing.
    if (path.empty() || path == swfFilename_) {
        return result::ok;
    }
    swfFilename_ = path;
    std::int32_t result = readSWFFileFormatType(movie, swfFilename_);
    if (result == result::ok && (movie.movieFormat == "FWS" || movie.movieFormat == "CWS")) {
        result = readSWFFile_FWS_Format(movie, swfFilename_);
    }
    // Each step runs only when the one before it succeeded, so the first failure is returned. A
    // failed check leaves the current player in place.
    if (result == result::ok) {
        result = checkPlayerVersion();
    }
    if (result == result::ok) {
        removePlayer();
        result = createPlayer();
    }
    if (result == result::ok) {
        startPlayback();
    }
    return result;
}

std::int32_t TFlashPanel::checkPlayerVersion() const
{
    bool found = false;
    std::int32_t major = 0;
    const std::int32_t result = waitForFlashPlugInVersion(found, major, kVersionAttempts);
    // A movie is refused only when a player was found and is older. For example, a version 9 movie
    // with version 8 installed gives flashOlderThanMovie.
    if (result == result::ok && found && movie.movieVersion > major) {
        return result::flashOlderThanMovie;
    }
    return result;
}

IDispatch* TFlashPanel::playerDispatch()
{
    // Fetched lazily and cached. It is reset together with playerControl, so it never outlives the
    // control it came from.
    if (!playerAutomation && playerControl) {
        playerControl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(playerAutomation.put()));
    }
    return playerAutomation.get();
}

void TFlashPanel::removePlayer()
{
    if (!playerControl) {
        return;
    }
    invokeByName(playerDispatch(), L"StopPlay", nullptr, 0);
    playerControl->Close(OLECLOSE_NOSAVE);
    playerControl->SetClientSite(nullptr);
    playerAutomation.reset();
    playerControl.reset();
    // Handles pending messages for a short while, so the old control's clean-up runs before
    // createPlayer places a new control in the same window.
    ui::Application::instance().handleMessage(kRemovalMessageWaitMs);
}

std::int32_t TFlashPanel::createPlayer()
{
    // The loop stops at the first instance created. If every attempt fails, playerControl stays
    // empty and noFlashControl is returned. The settings below are applied without checking their
    // results.
    for (int attempt = 0; attempt < kCreateAttempts && !playerControl; ++attempt) {
        ComRef<IOleObject> control = createEmbeddablePlayer();
        if (!control) {
            continue;
        }
        // Sized to the panel once, here; the panel does not resize it later.
        RECT area {};
        GetClientRect(handle(), &area);
        // The site is set before activation because activating in place asks the site for its
        // window and its GetWindowContext.
        control->SetClientSite(site_);
        control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, handle(), &area);
        playerControl = std::move(control);

        IDispatch* player = playerDispatch();
        putProperty(player, kScaleModeId, integerValue(0));
        const OleString name("Align");
        const OleString value("AlClient");
        VARIANT arguments[] = {value.variant(), name.variant()}; // SetVariable(name, value)
        invokeByName(player, L"SetVariable", arguments, 2);
        putProperty(player, kWModeId, OleString("Opaque").variant());
        // No player menu: a right click on the movie must do nothing.
        putProperty(player, kMenuId, booleanValue(false));
    }
    return playerControl ? result::ok : result::noFlashControl;
}

void TFlashPanel::sendVerb(LONG verb)
{
    RECT area {};
    GetClientRect(handle(), &area);
    // The caller must have a player: playerControl is used here without a check. startPlayback
    // runs only after createPlayer has succeeded.
    playerControl->DoVerb(verb, nullptr, site_, 0, handle(), &area);
}

void TFlashPanel::startPlayback()
{
    // The control is hidden while the movie is set and Play is called, and it is shown only
    // afterwards.
    sendVerb(OLEIVERB_HIDE);
    // The file as named, compressed or not: the player reads either.
    putProperty(playerDispatch(), kMovieId, OleString(swfFilename_).variant());
    invokeByName(playerDispatch(), L"Play", nullptr, 0);
    sendVerb(OLEIVERB_SHOW);
}

void TFlashPanel::focusPlayer()
{
    // When hidden or without a player, nothing happens. Otherwise the panel is repainted and
    // focused first. Focus moves on to the control's own window only when the control reports one.
    if (!visible() || !playerControl) {
        return;
    }
    InvalidateRect(handle(), nullptr, TRUE);
    SetFocus(handle());
    ComRef<IOleWindow> window;
    HWND playerWindow = nullptr;
    if (SUCCEEDED(playerControl->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(window.put())))
        && SUCCEEDED(window->GetWindow(&playerWindow))) {
        SetFocus(playerWindow);
    }
}

void TFlashPanel::stopMovie()
{
    removePlayer();
    setColour(RGB(0, 0, 0));
    // Clearing the name lets the same file be played again later, which playMovie would otherwise
    // skip as already playing.
    swfFilename_.clear();
}

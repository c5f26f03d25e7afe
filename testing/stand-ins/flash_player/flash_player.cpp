// A stand-in for the player control, for tests only: an embeddable control under the player's
// class id. It reports the version it was built with, activates in place in a window of its own
// that shows the background colour of the movie it was given, and writes each call it receives,
// one line each, to the file named by FLASH_STAND_IN_LOG. FLASH_STAND_IN_VERSION_FAILS=1 makes
// its version query fail, as a broken player's would; FLASH_STAND_IN_NO_EMBEDDING=1 makes it an
// automation object only, which no container can host.
#include <windows.h>
#include <ole2.h>

#include "../stand_in_log.h"
#include "movie_background.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

namespace {

const CLSID kPlayerClassId = {0xD27CDB6E, 0xAE6D, 0x11cf, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The same class id as kPlayerClassId, written as a registry key; both server registration
// functions build on it.
const char* const kClassKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}";

// Set in DllMain. The movie window class and DllRegisterServer use it.
HMODULE thisModule;
// Counts live Player objects plus server locks; DllCanUnloadNow allows unloading only at zero.
LONG liveObjects;

using stand_in::environment;

void logCall(const std::string& line)
{
    stand_in::appendLine("FLASH_STAND_IN_LOG", line);
}

std::string narrow(const wchar_t* text)
{
    std::string out;
    // Characters outside ASCII become '?', and a null string gives an empty one.
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::string describe(VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    // Works on a converted copy, so the argument itself is left unchanged. Values that cannot
    // become text are logged as "?".
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "?";
    std::string out = narrow(text.bstrVal);
    VariantClear(&text);
    return out;
}

bool isTrue(VARIANT& value)
{
    VARIANT flag;
    VariantInit(&flag);
    // A VT_BOOL holds no resources, so the copy needs no clearing. Any conversion failure counts
    // as false.
    return SUCCEEDED(VariantChangeType(&flag, &value, 0, VT_BOOL)) && flag.boolVal != VARIANT_FALSE;
}

// One table serves both GetIDsOfNames and Invoke, so a name and its id stay paired.
struct Member {
    const wchar_t* name;
    DISPID id;
};
// The ids the installer sets directly (Movie, ScaleMode, WMode, Menu) are the player's own.
const Member kMembers[] = {
    {L"Movie", 102}, {L"ScaleMode", 120}, {L"WMode", 133}, {L"Menu", 135},
    {L"FlashVersion", 1001}, {L"Play", 1002}, {L"StopPlay", 1003}, {L"SetVariable", 1004},
};

const wchar_t* memberName(DISPID id)
{
    // Ids not in the table give null, which Invoke answers with DISP_E_MEMBERNOTFOUND.
    for (const Member& m : kMembers)
        if (m.id == id) return m.name;
    return nullptr;
}

// These must match the ids in kMembers, or Invoke would log a call and then not act on it.
constexpr DISPID kMovieId = 102;
constexpr DISPID kMenuId = 135;
constexpr DISPID kFlashVersionId = 1001;
constexpr DISPID kPlayId = 1002;
constexpr DISPID kStopPlayId = 1003;
constexpr char kWindowClass[] = "StandInPlayerMovie";
constexpr COLORREF kNoMovieColour = RGB(255, 255, 255);

std::string colourText(COLORREF colour)
{
    char text[8];
    // Six hex digits in RRGGBB order, for example RGB(255, 128, 0) gives "FF8000". Eight bytes
    // hold the digits and the terminator.
    std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// One object answers for all three interfaces. Its reference count starts at 1 for whoever creates
// it.
class Player final : public IDispatch, public IOleObject, public IOleInPlaceObject {
public:
    Player() { InterlockedIncrement(&liveObjects); logCall("create"); }
    ~Player()
    {
        // The window goes first, because its window procedure reaches this object through the
        // pointer stored in it.
        destroyWindow();
        InterlockedDecrement(&liveObjects);
        logCall("destroy");
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // Read on every query, so with FLASH_STAND_IN_NO_EMBEDDING=1 only IUnknown and IDispatch
        // are answered.
        const bool embeddable = environment("FLASH_STAND_IN_NO_EMBEDDING") != "1";
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else if (embeddable && iid == IID_IOleObject) {
            *out = static_cast<IOleObject*>(this);
        } else if (embeddable && (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow)) {
            *out = static_cast<IOleInPlaceObject*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // Every successful query adds a reference that the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = InterlockedDecrement(&references_);
        // The count is held in a local before the object is deleted, so the return value never
        // reads freed memory.
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // Names match regardless of case. An unknown name gets DISPID_UNKNOWN and makes the whole
        // call return DISP_E_UNKNOWNNAME, while the known names in the same call still get their
        // ids.
        HRESULT outcome = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const Member& m : kMembers)
                if (_wcsicmp(m.name, names[i]) == 0) ids[i] = m.id;
            if (ids[i] == DISPID_UNKNOWN) outcome = DISP_E_UNKNOWNNAME;
        }
        return outcome;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
        EXCEPINFO*, UINT*) override
    {
        const wchar_t* name = memberName(id);
        if (!name) return DISP_E_MEMBERNOTFOUND;
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        std::string line = put ? "put " : "call ";
        line += narrow(name);
        // Arguments arrive last to first.
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) line += " " + describe(params->rgvarg[i - 1]);
        // Arguments are logged in the caller's order, for example "call SetVariable a b".
        logCall(line);
        if (id == kFlashVersionId) {
            if (environment("FLASH_STAND_IN_VERSION_FAILS") == "1") return E_FAIL;
            if (result) {
                VariantInit(result);
                result->vt = VT_I4;
                // Major version in the high 16 bits and minor in the low: major 10 and minor 3
                // give 0x000A0003.
                result->lVal = (STAND_IN_MAJOR << 16) | STAND_IN_MINOR;
            }
        } else if (put && params && params->cArgs == 1) {
            // Only one-argument puts act: Movie reads the movie's background and Menu sets the
            // menu flag. Other puts are only logged.
            if (id == kMovieId) loadMovie(describe(params->rgvarg[0]));
            if (id == kMenuId) menu_ = isTrue(params->rgvarg[0]);
        } else if (id == kPlayId || id == kStopPlayId) {
            // Play shows the movie's colour and StopPlay shows white again; nothing is repainted
            // before activation.
            playing_ = id == kPlayId;
            repaint();
        }
        return S_OK;
    }

    // IOleWindow, IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        *window = window_;
        // Fails until in-place activation has made the window, and again after deactivation.
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        // Does nothing a second time, so Close after an explicit deactivation notifies the site
        // only once.
        if (!window_) return S_OK;
        destroyWindow();
        if (IOleInPlaceSite* site = inPlaceSite()) {
            site->OnInPlaceDeactivate();
            site->Release();
        }
        logCall("deactivate");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override
    {
        // The clip rectangle is not used.
        if (window_) MoveWindow(window_, position->left, position->top, position->right - position->left,
            position->bottom - position->top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        // The new site gets its reference before the old one is released, so passing the current
        // site again does not free it.
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        logCall(site ? "site" : "site none");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override
    {
        *site = site_;
        // The caller gets a reference of its own; with no site it gets null and S_OK.
        if (site_) site_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        // Deactivates but keeps the client site, so a later DoVerb can activate again.
        InPlaceDeactivate();
        logCall("close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT position) override
    {
        logCall("verb " + std::to_string(verb));
        // Hiding keeps the window, and the object stays active.
        if (verb == OLEIVERB_HIDE) {
            if (window_) ShowWindow(window_, SW_HIDE);
            return S_OK;
        }
        if (!window_) {
            // The first verb other than hide activates and creates the window hidden.
            // OLEIVERB_INPLACEACTIVATE leaves it hidden, while other verbs show it. Later verbs
            // reuse the window.
            const HRESULT activated = activateInPlace(position);
            if (FAILED(activated)) return activated;
        }
        if (verb != OLEIVERB_INPLACEACTIVATE) ShowWindow(window_, SW_SHOW);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* classId) override
    {
        *classId = kPlayerClassId;
        return S_OK;
    }
    // Tells the caller to read the user type name from the registry.
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override
    {
        *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

private:
    IOleInPlaceSite* inPlaceSite() const
    {
        IOleInPlaceSite* site = nullptr;
        // Gives null when there is no site or the site is not an in-place site. The caller
        // releases what it gets.
        if (site_) site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site));
        return site;
    }

    // Asks the site for its window and place, then opens the movie's window there, hidden.
    HRESULT activateInPlace(LPCRECT verbPosition)
    {
        IOleInPlaceSite* site = inPlaceSite();
        if (!site) return E_UNEXPECTED;
        HWND parent = nullptr;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT position {}, clip {};
        OLEINPLACEFRAMEINFO info {};
        info.cb = sizeof info;
        // Each step runs only if the one before it succeeded.
        bool ready = site->CanInPlaceActivate() == S_OK && SUCCEEDED(site->GetWindow(&parent))
            && SUCCEEDED(site->GetWindowContext(&frame, &document, &position, &clip, &info));
        // Only the parent window and the position are used, so the frame and document are released
        // at once.
        if (frame) frame->Release();
        if (document) document->Release();
        // A rectangle given with the verb overrides the one from the site.
        if (ready && verbPosition) position = *verbPosition;
        if (ready) {
            registerWindowClass();
            window_ = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_CLIPSIBLINGS, position.left, position.top,
                position.right - position.left, position.bottom - position.top, parent, nullptr, thisModule, this);
            ready = window_ && SUCCEEDED(site->OnInPlaceActivate());
        }
        site->Release();
        // On failure no window stays, so GetWindow keeps failing and a later DoVerb tries
        // activation again.
        if (!ready) {
            destroyWindow();
            return E_FAIL;
        }
        logCall("activate " + std::to_string(position.right - position.left) + "x"
            + std::to_string(position.bottom - position.top));
        return S_OK;
    }

    void destroyWindow()
    {
        // The member is cleared before the window is destroyed, so a call made while destruction
        // runs sees no window.
        if (window_) DestroyWindow(std::exchange(window_, nullptr));
    }

    void loadMovie(const std::string& path)
    {
        const auto colour = movieBackground(path);
        // An unreadable movie falls back to white, and the log tells the two cases apart.
        background_ = colour.value_or(kNoMovieColour);
        logCall(colour ? "movie background " + colourText(*colour) : "movie unreadable");
        repaint();
    }

    void repaint() const
    {
        if (window_) InvalidateRect(window_, nullptr, TRUE);
    }

    void paint(HWND window)
    {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        // Until Play is called, the window shows white whatever movie is set.
        const COLORREF colour = playing_ ? background_ : kNoMovieColour;
        const HBRUSH brush = CreateSolidBrush(colour);
        RECT area;
        GetClientRect(window, &area);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        // Only colour changes are logged, so repeated paints do not fill the log.
        if (colour != lastPainted_) logCall("paint " + colourText(colour));
        lastPainted_ = colour;
    }

    static void registerWindowClass()
    {
        WNDCLASSA wc {};
        wc.lpfnWndProc = &Player::windowProc;
        wc.hInstance = thisModule;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kWindowClass;
        // Runs on every activation. Its result is ignored, so once the class exists a later call
        // changes nothing.
        RegisterClassA(&wc);
    }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
    {
        if (message == WM_NCCREATE) {
            // WM_NCCREATE carries the creation parameters, so the Player pointer is stored then.
            // Messages that come before it find no object.
            SetWindowLongPtrA(window, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
        }
        auto* self = reinterpret_cast<Player*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        switch (message) {
        case WM_ERASEBKGND:
            // Claims the background is erased, since WM_PAINT fills the whole client area itself.
            return 1;
        case WM_PAINT:
            if (self) {
                self->paint(window);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            logCall("focus");
            break;
        case WM_RBUTTONDOWN:
            // No menu is ever shown; the log only tells whether Menu was on.
            logCall(self && self->menu_ ? "right button, menu" : "right button");
            return 0;
        }
        return DefWindowProcA(window, message, wp, lp);
    }

    // Starts at 1 for the creator; CreateInstance hands that reference over by querying and then
    // releasing.
    LONG references_ = 1;
    IOleClientSite* site_ = nullptr;
    HWND window_ = nullptr;
    COLORREF background_ = kNoMovieColour;
    // Matches no real colour, so the first paint is always logged.
    COLORREF lastPainted_ = CLR_INVALID;
    bool playing_ = false;
    // Stays true until a put of Menu with a false value.
    bool menu_ = true;
};

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is one static object that is never deleted, so its reference count is not kept
    // and the returned values are fixed.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Player* player = new Player;
        // A successful query adds a second reference, and the Release drops the creator's, leaving
        // the caller with the only one. On failure the Release deletes the player.
        const HRESULT outcome = player->QueryInterface(iid, out);
        player->Release();
        return outcome;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        // Server locks count as live objects, so DllCanUnloadNow keeps the DLL loaded while a lock
        // is held.
        lock ? InterlockedIncrement(&liveObjects) : InterlockedDecrement(&liveObjects);
        return S_OK;
    }
};

// The one factory handed out for every request.
Factory factory;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Only the module handle is recorded; other notifications are ignored.
    if (reason == DLL_PROCESS_ATTACH) thisModule = instance;
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** out)
{
    // Only the player's class id is served.
    if (classId != kPlayerClassId) {
        *out = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return factory.QueryInterface(iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return liveObjects == 0 ? S_OK : S_FALSE;
}

// Registers this file as the player's in-process server, as a player's setup would.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    char path[MAX_PATH] {};
    GetModuleFileNameA(thisModule, path, sizeof path);
    const std::string key = std::string(kClassKey) + "\\InprocServer32";
    HKEY server = nullptr;
    const LONG created = RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &server, nullptr);
    if (created != ERROR_SUCCESS) return HRESULT_FROM_WIN32(created);
    // The key's default value is this DLL's full path, and the length written includes the
    // terminator.
    RegSetValueExA(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), static_cast<DWORD>(std::strlen(path) + 1));
    const char model[] = "Apartment";
    // sizeof includes the terminator, as REG_SZ data should.
    RegSetValueExA(server, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model);
    RegCloseKey(server);
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    const std::string server = std::string(kClassKey) + "\\InprocServer32";
    // The subkey is deleted first, because RegDeleteKeyA does not remove a key that still has
    // subkeys.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, server.c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kClassKey);
    return S_OK;
}

// A control placed over the whole client area of its window; it gets no menus, border space or
// status line, and nothing it asks of the container is refused in a way that stops it playing.
#include "flash/control_site.h"
#include "ui/application.h"

// Each interface is returned through its own base class, so a caller that uses the pointer as the
// interface it asked for gets the right table. IUnknown always goes through the client-site base,
// so every query for it yields the same pointer.
HRESULT ControlSite::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
        *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
        *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
        *out = static_cast<IOleInPlaceFrame*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Only a successful query adds a reference, which the caller must release. The failure path
    // returns before this line and adds none.
    AddRef();
    return S_OK;
}

ULONG ControlSite::AddRef()
{
    return ++references_;
}

ULONG ControlSite::Release()
{
    // The count is copied before any delete, so returning it never reads a member of a freed
    // object. The destructor is private, so reaching zero here is the only way this object ends.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT ControlSite::SaveObject() { return S_OK; }

// The out-parameter is nulled before the error, so the control never reads an unset pointer.
HRESULT ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSite::GetContainer(IOleContainer** container)
{
    *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT ControlSite::ShowObject() { return S_OK; }
HRESULT ControlSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT ControlSite::RequestNewObjectLayout() { return E_NOTIMPL; }

HRESULT ControlSite::GetWindow(HWND* window)
{
    *window = window_;
    return S_OK;
}

HRESULT ControlSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT ControlSite::CanInPlaceActivate() { return S_OK; }
HRESULT ControlSite::OnInPlaceActivate() { return S_OK; }
HRESULT ControlSite::OnUIActivate() { return S_OK; }

// Names this same object as the frame, with a reference for the control to release. The panel's
// whole client area is given as both position and clip, so the control covers the window and
// nothing of it is clipped.
HRESULT ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
    LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    *frame = this;
    AddRef();
    *document = nullptr;
    GetClientRect(window_, position);
    *clip = *position;
    info->fMDIApp = FALSE;
    // The frame window reported to the control is the root of the panel's window, not the panel
    // itself.
    info->hwndFrame = ui::rootWindow(window_);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

HRESULT ControlSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT ControlSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT ControlSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT ControlSite::DiscardUndoState() { return S_OK; }
HRESULT ControlSite::DeactivateAndUndo() { return S_OK; }
HRESULT ControlSite::OnPosRectChange(LPCRECT) { return S_OK; }
// Border space is refused, so the control gets no toolbars. The frame calls below succeed without
// acting, so menus and status text are accepted and dropped.
HRESULT ControlSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT ControlSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT ControlSite::SetBorderSpace(LPCBORDERWIDTHS) { return OLE_E_INVALIDRECT; }
HRESULT ControlSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT ControlSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
HRESULT ControlSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT ControlSite::RemoveMenus(HMENU) { return S_OK; }
HRESULT ControlSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT ControlSite::EnableModeless(BOOL) { return S_OK; }
// S_FALSE tells the control that the keystroke was not one of this frame's accelerators.
HRESULT ControlSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

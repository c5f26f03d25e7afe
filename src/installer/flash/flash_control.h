// The player control reached through its automation interface: created by class id in process,
// its members called by name.
#pragma once

#include "ui/com_ref.h"

#include <oaidl.h>
#include <oleidl.h>

#include <cstdint>
#include <optional>
#include <string>

// {D27CDB6E-AE6D-11cf-96B8-444553540000}
extern const CLSID kFlashPlayerClassId;

// OLE is started once for the process, on first use.
bool ensureOleStarted();

class FlashControl {
public:
    // A new instance without a window; empty when the class cannot be created.
    static FlashControl create();

    explicit operator bool() const { return static_cast<bool>(dispatch_); }
    IDispatch* dispatch() const { return dispatch_.get(); }

    // The FlashVersion method: the major version in the upper 16 bits. Empty when the call fails.
    std::optional<std::int32_t> flashVersion() const;

private:
    ComRef<IDispatch> dispatch_;
};

// A new instance to embed in a window; empty when the class cannot be created or embedded.
ComRef<IOleObject> createEmbeddablePlayer();

// A wide string for an automation call, owned for as long as the call needs it.
class OleString {
public:
    explicit OleString(const std::string& text);
    ~OleString();
    OleString(const OleString&) = delete;
    OleString& operator=(const OleString&) = delete;
    VARIANT variant() const;

private:
    BSTR text_ = nullptr;
};

// Sets a property by its dispatch id; true on success.
bool putProperty(IDispatch* object, DISPID id, VARIANT value);

// Calls a method by name with the given arguments, last to first as automation takes them; true on
// success, with the result in *result when given.
bool invokeByName(IDispatch* object, const wchar_t* name, VARIANT* arguments, unsigned count,
    VARIANT* result = nullptr);

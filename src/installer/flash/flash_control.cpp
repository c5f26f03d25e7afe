// Automation calls on the player control; methods are looked up by name.
#include "flash/flash_control.h"

#include "base/system_library.h"

#include <objbase.h>
#include <ole2.h>

const CLSID kFlashPlayerClassId = {0xD27CDB6E, 0xAE6D, 0x11cf, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// OLE's libraries, loaded by full path rather than imported (see base/system_library.h).
template <typename Fn>
Fn ole32(const char* name)
{
    // Callers here treat a null function pointer as unavailable and check it before each call.
    return systemFunction<Fn>("ole32.dll", name);
}

template <typename Fn>
Fn oleaut32(const char* name)
{
    return systemFunction<Fn>("oleaut32.dll", name);
}

} // namespace

// OLE stays up until the process ends: the installer runs no exit-time code (see bare_runtime.cpp).
bool ensureOleStarted()
{
    // The lambda runs only on the first call and its result is kept. A failed start is never
    // retried, so every later call returns false.
    static const bool started = [] {
        const auto initialize = ole32<decltype(&OleInitialize)>("OleInitialize");
        // OleInitialize rather than COM alone, because in-place embedding of a control needs OLE's
        // services.
        return initialize && SUCCEEDED(initialize(nullptr));
    }();
    return started;
}

namespace {

// OLE's functions called here besides its start, looked up once.
struct OleFunctions {
    decltype(&CoCreateInstance) createInstance = ole32<decltype(&CoCreateInstance)>("CoCreateInstance");
    decltype(&SysAllocStringLen) allocateString = oleaut32<decltype(&SysAllocStringLen)>("SysAllocStringLen");
    decltype(&SysFreeString) freeString = oleaut32<decltype(&SysFreeString)>("SysFreeString");
    decltype(&VariantChangeType) changeType = oleaut32<decltype(&VariantChangeType)>("VariantChangeType");
    decltype(&VariantClear) clear = oleaut32<decltype(&VariantClear)>("VariantClear");
};

const OleFunctions& ole()
{
    // Built on first use; after that the five pointers are fixed for the process. Any of them may
    // be null, and each is checked where it is used.
    static const OleFunctions functions;
    return functions;
}

// A new in-process player with the interface iid in *object; *object stays null on failure.
void createPlayerInstance(REFIID iid, void** object)
{
    const auto createInstance = ole().createInstance;
    if (!ensureOleStarted() || !createInstance) return;
    // Nulled on failure, so the ComRef wrapping the out-parameter never holds whatever the failed
    // call left there.
    if (FAILED(createInstance(kFlashPlayerClassId, nullptr, CLSCTX_INPROC_SERVER, iid, object))) {
        *object = nullptr;
    }
}

} // namespace

FlashControl FlashControl::create()
{
    FlashControl control;
    // The instance goes straight into the ComRef's slot. On failure the control stays empty, which
    // operator bool reports.
    createPlayerInstance(IID_IDispatch, reinterpret_cast<void**>(control.dispatch_.put()));
    return control;
}

ComRef<IOleObject> createEmbeddablePlayer()
{
    ComRef<IOleObject> object;
    createPlayerInstance(IID_IOleObject, reinterpret_cast<void**>(object.put()));
    return object;
}

OleString::OleString(const std::string& text)
{
    const auto allocate = ole().allocateString;
    // The first call only measures. For example, "abc" gives 3, and SysAllocStringLen adds the
    // terminator itself; a length of 0 still allocates an empty string.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (!allocate || (text_ = allocate(nullptr, static_cast<UINT>(length))) == nullptr) return;
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), text_, length);
}

OleString::~OleString()
{
    const auto release = ole().freeString;
    if (text_ && release) release(text_);
}

VARIANT OleString::variant() const
{
    // The variant borrows text_ without copying it, so it must never be cleared and must not
    // outlive this OleString.
    VARIANT value {};
    value.vt = VT_BSTR;
    value.bstrVal = text_;
    return value;
}

bool putProperty(IDispatch* object, DISPID id, VARIANT value)
{
    if (!object) return false;
    DISPID named = DISPID_PROPERTYPUT;
    // A property put needs exactly one named argument, DISPID_PROPERTYPUT, and it refers to the
    // single value passed.
    DISPPARAMS params {&value, &named, 1, 1};
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
        nullptr, nullptr));
}

std::optional<std::int32_t> FlashControl::flashVersion() const
{
    const auto changeType = ole().changeType;
    const auto clear = ole().clear;
    if (!changeType || !clear) return std::nullopt;
    VARIANT result {}; // all zero: VT_EMPTY
    if (!invokeByName(dispatch_.get(), L"FlashVersion", nullptr, 0, &result)) return std::nullopt;
    VARIANT asInt {};
    // Converts whatever the method returned, a double or a string for instance, to a 32-bit
    // integer. As VT_I4, asInt owns nothing and needs no clearing.
    const bool converted = SUCCEEDED(changeType(&asInt, &result, 0, VT_I4));
    // result is cleared whether or not the conversion worked, freeing anything the call returned
    // in it.
    clear(&result);
    if (!converted) return std::nullopt;
    return asInt.lVal;
}

bool invokeByName(IDispatch* object, const wchar_t* name, VARIANT* arguments, unsigned count, VARIANT* result)
{
    if (!object) return false;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
    // No named arguments for a method call. Invoke reads count entries of arguments, so arguments
    // may be null when count is 0.
    DISPPARAMS params {arguments, nullptr, count, 0};
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
        nullptr, nullptr));
}

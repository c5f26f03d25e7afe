// A stand-in for the player control, for tests only: an automation object under the player's
// class id that reports the version it was built with and writes each call it receives, one line
// each, to the file named by FLASH_STAND_IN_LOG. FLASH_STAND_IN_VERSION_FAILS=1 makes its
// version query fail, as a broken player's would.
#include <windows.h>
#include <ole2.h>

#include "../stand_in_log.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

const CLSID kPlayerClassId = {0xD27CDB6E, 0xAE6D, 0x11cf, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const char* const kClassKey = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}";

HMODULE thisModule;
LONG liveObjects;

using stand_in::environment;

void logCall(const std::string& line)
{
    stand_in::appendLine("FLASH_STAND_IN_LOG", line);
}

std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::string describe(VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "?";
    std::string out = narrow(text.bstrVal);
    VariantClear(&text);
    return out;
}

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
    for (const Member& m : kMembers)
        if (m.id == id) return m.name;
    return nullptr;
}

class Player final : public IDispatch {
public:
    Player() { InterlockedIncrement(&liveObjects); logCall("create"); }
    ~Player() { InterlockedDecrement(&liveObjects); logCall("destroy"); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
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
        std::string line = (flags & DISPATCH_PROPERTYPUT) ? "put " : "call ";
        line += narrow(name);
        // Arguments arrive last to first.
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) line += " " + describe(params->rgvarg[i - 1]);
        logCall(line);
        if (id == 1001) {
            if (environment("FLASH_STAND_IN_VERSION_FAILS") == "1") return E_FAIL;
            if (result) {
                VariantInit(result);
                result->vt = VT_I4;
                result->lVal = (STAND_IN_MAJOR << 16) | STAND_IN_MINOR;
            }
        }
        return S_OK;
    }

private:
    LONG references_ = 1;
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
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Player* player = new Player;
        const HRESULT outcome = player->QueryInterface(iid, out);
        player->Release();
        return outcome;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        lock ? InterlockedIncrement(&liveObjects) : InterlockedDecrement(&liveObjects);
        return S_OK;
    }
};

Factory factory;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) thisModule = instance;
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** out)
{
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
    RegSetValueExA(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), static_cast<DWORD>(std::strlen(path) + 1));
    const char model[] = "Apartment";
    RegSetValueExA(server, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model);
    RegCloseKey(server);
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    const std::string server = std::string(kClassKey) + "\\InprocServer32";
    RegDeleteKeyA(HKEY_CLASSES_ROOT, server.c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kClassKey);
    return S_OK;
}

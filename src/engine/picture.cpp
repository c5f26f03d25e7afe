#include "picture.h"

#include "engine_ids.h"
#include "system_functions.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Larger pictures would need more memory than a saver should take; they are skipped.
constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 40LL * 1000 * 1000;
constexpr DWORD kMaxFileSize = 64u * 1024 * 1024;

bool sizeAcceptable(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<long long>(width) * height <= kMaxPixels;
}

HGLOBAL readWholeFile(const std::string& path, DWORD& size)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    size = GetFileSize(file, nullptr);
    HGLOBAL memory = nullptr;
    if (size != INVALID_FILE_SIZE && size > 0 && size <= kMaxFileSize) {
        memory = GlobalAlloc(GMEM_MOVEABLE, size);
    }
    if (memory) {
        void* bytes = GlobalLock(memory);
        DWORD got = 0;
        const bool read = bytes && ReadFile(file, bytes, size, &got, nullptr) && got == size;
        GlobalUnlock(memory);
        if (!read) {
            GlobalFree(memory);
            memory = nullptr;
        }
    }
    CloseHandle(file);
    return memory;
}

// The picture's size in pixels: a bitmap's own, else its HIMETRIC size at 96 DPI.
Picture measured(IPicture* picture)
{
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    if (FAILED(picture->get_Width(&hmWidth)) || FAILED(picture->get_Height(&hmHeight))) {
        picture->Release();
        return {};
    }
    int width = MulDiv(hmWidth, 96, 2540);
    int height = MulDiv(hmHeight, 96, 2540);
    short type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    BITMAP info{};
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle)) &&
        GetObjectA(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof info, &info) == sizeof info) {
        width = info.bmWidth;
        height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    }
    if (!sizeAcceptable(width, height)) {
        picture->Release();
        return {};
    }
    return Picture(picture, width, height);
}

Picture loadThroughOle(const std::string& path)
{
    const auto oleLoadPicture = systemFunctions().oleLoadPicture;
    DWORD size = 0;
    const HGLOBAL bytes = oleLoadPicture ? readWholeFile(path, size) : nullptr;
    if (!bytes) {
        return {};
    }
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(bytes, TRUE, &stream))) {
        GlobalFree(bytes);
        return {};
    }
    IPicture* picture = nullptr;
    Picture result;
    if (SUCCEEDED(oleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                 reinterpret_cast<void**>(&picture))) && picture) {
        result = measured(picture);
    }
    stream->Release();
    return result;
}

bool startsAsPng(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char start[sizeof kSignature] = {};
    DWORD got = 0;
    const bool read = ReadFile(file, start, sizeof start, &got, nullptr) && got == sizeof start;
    CloseHandle(file);
    return read && std::equal(start, start + sizeof start, kSignature);
}

// Windows XP keeps GDI+ among its side-by-side assemblies only, not in the system directory.
// There it is reached through an activation context made from the engine's own resource, which
// names the assembly; the context is active while the library loads and starts.
class SideBySideAssembly {
public:
    explicit SideBySideAssembly(WORD resource)
    {
        const SystemFunctions& f = systemFunctions();
        if (!f.createActCtx || !f.activateActCtx || !f.deactivateActCtx || !f.releaseActCtx) {
            return;
        }
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.lpResourceName = MAKEINTRESOURCEA(resource);
        request.hModule = GetModuleHandleA(nullptr);
        context_ = f.createActCtx(&request);
        if (context_ != INVALID_HANDLE_VALUE && !f.activateActCtx(context_, &cookie_)) {
            f.releaseActCtx(context_);
            context_ = INVALID_HANDLE_VALUE;
        }
    }
    ~SideBySideAssembly()
    {
        if (active()) {
            systemFunctions().deactivateActCtx(0, cookie_);
            systemFunctions().releaseActCtx(context_);
        }
    }
    SideBySideAssembly(const SideBySideAssembly&) = delete;
    SideBySideAssembly& operator=(const SideBySideAssembly&) = delete;

    // The system makes the context only when it found every file of the assembly, so a name
    // in it is redirected to the assembly's own copy and never searched for elsewhere.
    bool active() const { return context_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

// The flat GDI+ functions, from gdiplus.dll where the system has it.
struct GdiPlus {
    struct StartupInput {
        UINT32 version = 1;
        void* debugCallback = nullptr;
        BOOL suppressBackgroundThread = FALSE;
        BOOL suppressExternalCodecs = FALSE;
    };
    using StartupFn = int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
    using FromFileFn = int(WINAPI*)(const WCHAR*, void**);
    using ToHbitmapFn = int(WINAPI*)(void*, HBITMAP*, DWORD);
    using DisposeFn = int(WINAPI*)(void*);

    FromFileFn fromFile = nullptr;
    ToHbitmapFn toHbitmap = nullptr;
    DisposeFn dispose = nullptr;
    bool ready = false;

    GdiPlus()
    {
        if (const HMODULE module = loadSystemLibrary("gdiplus.dll")) {
            start(module);
            return;
        }
        const SideBySideAssembly assembly(IDR_GDIPLUS_ASSEMBLY);
        if (assembly.active()) {
            if (const HMODULE module = LoadLibraryA("gdiplus.dll")) {
                start(module);
            }
        }
    }

    void start(HMODULE module)
    {
        const auto startup = reinterpret_cast<StartupFn>(reinterpret_cast<void*>(GetProcAddress(module, "GdiplusStartup")));
        fromFile = reinterpret_cast<FromFileFn>(reinterpret_cast<void*>(GetProcAddress(module, "GdipCreateBitmapFromFile")));
        toHbitmap = reinterpret_cast<ToHbitmapFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "GdipCreateHBITMAPFromBitmap")));
        dispose = reinterpret_cast<DisposeFn>(reinterpret_cast<void*>(GetProcAddress(module, "GdipDisposeImage")));
        ULONG_PTR token = 0;
        const StartupInput input;
        ready = startup && fromFile && toHbitmap && dispose && startup(&token, &input, nullptr) == 0;
    }
};

Picture loadThroughGdiPlus(const std::string& path)
{
    static GdiPlus gdiPlus;
    if (!gdiPlus.ready) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::vector<WCHAR> wide(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    void* image = nullptr;
    if (gdiPlus.fromFile(wide.data(), &image) != 0 || !image) {
        return {};
    }
    HBITMAP bitmap = nullptr;
    const bool converted = gdiPlus.toHbitmap(image, &bitmap, 0xFF000000) == 0 && bitmap;
    gdiPlus.dispose(image);
    BITMAP info{};
    if (!converted || GetObjectA(bitmap, sizeof info, &info) != sizeof info ||
        !sizeAcceptable(info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight)) {
        if (bitmap) DeleteObject(bitmap);
        return {};
    }
    return Picture(bitmap, info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight);
}

} // namespace

Picture& Picture::operator=(Picture&& other) noexcept
{
    if (this != &other) {
        release();
        ole_ = other.ole_;
        bitmap_ = other.bitmap_;
        width_ = other.width_;
        height_ = other.height_;
        other.ole_ = nullptr;
        other.bitmap_ = nullptr;
    }
    return *this;
}

Picture::~Picture() { release(); }

void Picture::release()
{
    if (ole_) ole_->Release();
    if (bitmap_) DeleteObject(bitmap_);
    ole_ = nullptr;
    bitmap_ = nullptr;
}

void Picture::draw(HDC target, const RECT& place) const
{
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (ole_) {
        OLE_XSIZE_HIMETRIC hmWidth = 0;
        OLE_YSIZE_HIMETRIC hmHeight = 0;
        ole_->get_Width(&hmWidth);
        ole_->get_Height(&hmHeight);
        ole_->Render(target, place.left, place.top, width, height, 0, hmHeight, hmWidth, -hmHeight, nullptr);
        return;
    }
    const HDC source = bitmap_ ? CreateCompatibleDC(target) : nullptr;
    if (!source) {
        return;
    }
    const HGDIOBJ old = SelectObject(source, bitmap_);
    StretchBlt(target, place.left, place.top, width, height, source, 0, 0, width_, height_, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

// The system's own picture loader reads no PNG on Windows, so a PNG goes to GDI+ at once.
Picture loadPicture(const std::string& path)
{
    if (startsAsPng(path)) {
        return loadThroughGdiPlus(path);
    }
    Picture picture = loadThroughOle(path);
    return picture ? static_cast<Picture&&>(picture) : loadThroughGdiPlus(path);
}

} // namespace engine

/*
 * Loads a picture file into a Picture that holds either an OLE picture or a GDI bitmap, and draws
 * it scaled, turned by its EXIF orientation where needed. loadPicture reads the file's first 64 KB
 * once. A PNG signature sends the file straight to GDI+, and anything else tries the system's OLE
 * loader first and GDI+ after it. The same bytes give the JPEG orientation. Both loaders reject
 * pictures above the size limits. Drawing goes through drawStored for an upright picture, or
 * through drawTurned, which renders only the visible part into DIB sections and reorders their
 * pixels.
 */
#include "picture.h"

#include "engine_ids.h"
#include "exif_orientation.h"
#include "picture_orientation.h"
#include "system_functions.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Larger pictures would need more memory than a saver should take; they are skipped.
constexpr int kMaxSide = 16384;
// 40 million pixels in all: 8000×6000 = 48 million is skipped although each side is under
// kMaxSide.
constexpr long long kMaxPixels = 40LL * 1000 * 1000;
// readWholeFile takes the whole file into memory at once, so files over 64 MB are not read.
constexpr DWORD kMaxFileSize = 64u * 1024 * 1024;
// The EXIF block stands at the start of a JPEG file, before the picture data.
constexpr DWORD kHeaderBytes = 64u * 1024;

bool sizeAcceptable(int width, int height)
{
    // Zero or negative sides fail too, which turns away a measurement that rounded down to
    // nothing.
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
    // An empty file, a failed size query or a file over kMaxFileSize leaves memory null, and
    // nothing is read.
    if (size != INVALID_FILE_SIZE && size > 0 && size <= kMaxFileSize) {
        // Moveable global memory, as CreateStreamOnHGlobal takes an HGLOBAL; it is locked only
        // while the file is read into it.
        memory = GlobalAlloc(GMEM_MOVEABLE, size);
    }
    if (memory) {
        void* bytes = GlobalLock(memory);
        DWORD got = 0;
        // A short read counts as a failure: the memory is unlocked and freed, and null is
        // returned.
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
        // measured owns the IPicture it is given: it releases it on every failure and otherwise
        // hands it to the returned Picture.
        picture->Release();
        return {};
    }
    // HIMETRIC is hundredths of a millimetre, 2540 to the inch; at 96 DPI a width of 26458 gives
    // MulDiv(26458, 96, 2540) = 1000 pixels.
    int width = MulDiv(hmWidth, 96, 2540);
    int height = MulDiv(hmHeight, 96, 2540);
    short type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    BITMAP info{};
    // For a bitmap, GetObjectA gives the exact pixel size in place of the HIMETRIC estimate; a
    // negative height marks a top-down bitmap and is taken as positive.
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
    // With delete-on-release TRUE the stream frees the memory when released, so the memory is
    // freed here only where no stream was made.
    if (FAILED(CreateStreamOnHGlobal(bytes, TRUE, &stream))) {
        GlobalFree(bytes);
        return {};
    }
    IPicture* picture = nullptr;
    Picture result;
    // The file's size tells OleLoadPicture how many bytes to read; the stream is released on both
    // outcomes.
    if (SUCCEEDED(oleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                 reinterpret_cast<void**>(&picture))) && picture) {
        result = measured(picture);
    }
    stream->Release();
    return result;
}

// The first bytes of the file, fewer when it is shorter; none when it cannot be read.
std::vector<std::uint8_t> readFileStart(const std::string& path, DWORD limit)
{
    std::vector<std::uint8_t> bytes;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    // The vector is sized to the limit, then cut to what ReadFile delivered, so a short file gives
    // its whole content and a failed read gives none.
    bytes.resize(limit);
    DWORD got = 0;
    if (!ReadFile(file, bytes.data(), limit, &got, nullptr)) {
        got = 0;
    }
    bytes.resize(got);
    CloseHandle(file);
    return bytes;
}

bool startsAsPng(const std::vector<std::uint8_t>& start)
{
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Fewer bytes than the signature means not PNG; otherwise the opening bytes must equal it.
    return start.size() >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, start.begin());
}

// A 32-bit top-down bitmap whose pixels the engine reaches directly, selected into a DC of its own.
class PixelBitmap {
public:
    PixelBitmap(HDC compatible, int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down: row y starts at pixels_ + y × width, with row
        // 0 at the top.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(compatible);
        void* bits = nullptr;
        bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        // The bitmap is selected only when both it and its bits exist; otherwise pixels_ stays
        // null and operator bool reports failure.
        if (bitmap_ && bits) {
            old_ = SelectObject(dc_, bitmap_);
            pixels_ = static_cast<std::uint32_t*>(bits);
        }
    }
    ~PixelBitmap()
    {
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    PixelBitmap(const PixelBitmap&) = delete;
    PixelBitmap& operator=(const PixelBitmap&) = delete;

    explicit operator bool() const { return pixels_ != nullptr; }
    HDC dc() const { return dc_; }
    std::uint32_t* pixels() const { return pixels_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
};

// Windows XP keeps GDI+ among its side-by-side assemblies only, not in the system directory.
// There it is reached through an activation context made from the engine's own resource, which
// names the assembly; the context is active while the library loads and starts.
class SideBySideAssembly {
public:
    explicit SideBySideAssembly(WORD resource)
    {
        const SystemFunctions& f = systemFunctions();
        // Where any of the four activation-context functions is missing, nothing is made and
        // active() is false.
        if (!f.createActCtx || !f.activateActCtx || !f.deactivateActCtx || !f.releaseActCtx) {
            return;
        }
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.lpResourceName = MAKEINTRESOURCEA(resource);
        request.hModule = GetModuleHandleA(nullptr);
        context_ = f.createActCtx(&request);
        // A context that cannot be activated is released at once, so active() means both made and
        // activated.
        if (context_ != INVALID_HANDLE_VALUE && !f.activateActCtx(context_, &cookie_)) {
            f.releaseActCtx(context_);
            context_ = INVALID_HANDLE_VALUE;
        }
    }
    ~SideBySideAssembly()
    {
        if (active()) {
            // Deactivated with the cookie from activation, then released: the reverse of the order
            // in which they were set up.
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
        // The GDI+ version asked for at startup.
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
        // Where loadSystemLibrary finds gdiplus.dll, it is used without any activation context.
        if (const HMODULE module = loadSystemLibrary("gdiplus.dll")) {
            start(module);
            return;
        }
        // The context is active until this block ends, covering both LoadLibraryA and start; the
        // module stays loaded after the context goes.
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
        // Startup returns 0 for success; ready needs that and all four entry points, and otherwise
        // every load through GDI+ returns an empty Picture.
        ready = startup && fromFile && toHbitmap && dispose && startup(&token, &input, nullptr) == 0;
    }
};

Picture loadThroughGdiPlus(const std::string& path)
{
    // A function-local static: the library is looked for and started once, on the first GDI+ load,
    // and a failure is not tried again.
    static GdiPlus gdiPlus;
    if (!gdiPlus.ready) {
        return {};
    }
    // GDI+ takes wide names, so the ANSI path is widened; with -1 the length includes the
    // terminating null.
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
    // The third argument is the background colour GDI+ puts behind transparent pixels in the
    // bitmap it makes.
    const bool converted = gdiPlus.toHbitmap(image, &bitmap, 0xFF000000) == 0 && bitmap;
    // The GDI+ image is disposed as soon as it is converted; only the HBITMAP is kept, and it is
    // deleted if it fails the size check.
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
        // orientation_ is carried over; only the owned handles are cleared in the source, so its
        // destructor releases nothing.
        ole_ = other.ole_;
        bitmap_ = other.bitmap_;
        width_ = other.width_;
        height_ = other.height_;
        orientation_ = other.orientation_;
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

int Picture::width() const
{
    // Orientations that turn by a quarter swap the sides, so placePicture works with the upright
    // size.
    return turnsSideways(orientation_) ? height_ : width_;
}

int Picture::height() const
{
    return turnsSideways(orientation_) ? width_ : height_;
}

void Picture::draw(HDC target, const RECT& place) const
{
    // Only EXIF values 2 to 8 change the picture; any other value is drawn as stored.
    if (orientation_ >= 2 && orientation_ <= 8) {
        drawTurned(target, place);
    } else {
        drawStored(target, place);
    }
}

void Picture::drawStored(HDC target, const RECT& place) const
{
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (ole_) {
        OLE_XSIZE_HIMETRIC hmWidth = 0;
        OLE_YSIZE_HIMETRIC hmHeight = 0;
        ole_->get_Width(&hmWidth);
        ole_->get_Height(&hmHeight);
        // Render takes the source in HIMETRIC counted from the bottom: starting at hmHeight with a
        // negative height draws the picture the right way up.
        ole_->Render(target, place.left, place.top, width, height, 0, hmHeight, hmWidth, -hmHeight, nullptr);
        return;
    }
    const HDC source = bitmap_ ? CreateCompatibleDC(target) : nullptr;
    if (!source) {
        return;
    }
    const HGDIOBJ old = SelectObject(source, bitmap_);
    // width_ and height_ are the stored pixel size, stretched to the place rectangle with the
    // target's stretch mode.
    StretchBlt(target, place.left, place.top, width, height, source, 0, 0, width_, height_, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

// Old Windows cannot draw turned (no world transforms on the 95 family), so the part of the picture
// that will be seen is drawn scaled as stored into pixels of our own, turned there and copied into
// place. Only the visible part is made, so filling a screen costs two screens' worth of pixels.
void Picture::drawTurned(HDC target, const RECT& place) const
{
    RECT clip{};
    RECT visible{};
    // Only the part inside the target's clip is made; with no overlap nothing is drawn. A filled
    // picture overflowing its monitor is cut to drawFitted's clip region here.
    if (GetClipBox(target, &clip) == NULLREGION || !IntersectRect(&visible, &place, &clip)) {
        return;
    }
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    // shown is the visible part in the place rectangle's own coordinates, with (0,0) at its top
    // left.
    const RECT shown{visible.left - place.left, visible.top - place.top, visible.right - place.left,
                     visible.bottom - place.top};
    // need is in the coordinates of the picture as stored and scaled to the place; its size sets
    // the first bitmap.
    const RECT need = storedArea(orientation_, shown, width, height);
    PixelBitmap stored(target, need.right - need.left, need.bottom - need.top);
    PixelBitmap upright(target, shown.right - shown.left, shown.bottom - shown.top);
    if (!stored || !upright) {
        return;
    }
    const int mode = GetStretchBltMode(target);
    // The target's stretch mode is copied so a turned picture is scaled as smoothly as an upright
    // one; HALFTONE again needs its brush origin set.
    SetStretchBltMode(stored.dc(), mode);
    if (mode == HALFTONE) {
        SetBrushOrgEx(stored.dc(), 0, 0, nullptr);
    }
    const int storedWidth = turnsSideways(orientation_) ? height : width;
    const int storedHeight = turnsSideways(orientation_) ? width : height;
    // Drawn offset by need's top left at the stored size, with the sides swapped back for sideways
    // orientations, so only need's part falls inside the small bitmap.
    drawStored(stored.dc(), RECT{-need.left, -need.top, storedWidth - need.left, storedHeight - need.top});
    // GDI may batch drawing, so it is flushed before the DIB's pixels are read directly.
    GdiFlush();
    const PixelBlock from{stored.pixels(), need.right - need.left, need.left, need.top, need.right - need.left,
                          need.bottom - need.top};
    const PixelBlock to{upright.pixels(), shown.right - shown.left, shown.left, shown.top, shown.right - shown.left,
                        shown.bottom - shown.top};
    orientPixels(orientation_, from, to, width, height);
    // to holds the visible size, copied at visible's top left in the target.
    BitBlt(target, visible.left, visible.top, to.width, to.height, upright.dc(), 0, 0, SRCCOPY);
}

// The system's own picture loader reads no PNG on Windows, so a PNG goes to GDI+ at once. Neither
// loader turns a JPEG by its EXIF orientation: the picture is told it here.
Picture loadPicture(const std::string& path)
{
    // The bytes are read once and serve both the PNG test and the EXIF orientation; a file that
    // cannot be read gives none and still goes to the loaders.
    const std::vector<std::uint8_t> start = readFileStart(path, kHeaderBytes);
    if (startsAsPng(start)) {
        return loadThroughGdiPlus(path);
    }
    Picture picture = loadThroughOle(path);
    if (!picture) {
        picture = loadThroughGdiPlus(path);
    }
    // The orientation is set on whichever loader's result came back; a PNG returned above keeps
    // the orientation it was made with.
    picture.setOrientation(format::jpegExifOrientation(start));
    return picture;
}

} // namespace engine

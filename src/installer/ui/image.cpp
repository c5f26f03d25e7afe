// Pictures through the system's own loaders: LoadImageA for bitmaps, OleLoadPicture (present on
// every Windows the installer meets) for JPEG. Either way the picture ends up as one bitmap that
// the control stretches over its bounds when it paints.
#include "ui/image.h"

#include "base/system_library.h"
#include "ui/com_ref.h"

#include <ole2.h>
#include <olectl.h>


namespace ui {
namespace {

constexpr char kImageClass[] = "SaverInstallerImage";

bool hasBmpExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos) {
        return false;
    }
    std::string ext = path.substr(dot);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext == ".bmp";
}

// The whole file in a movable global block, for a stream over it.
HGLOBAL readIntoGlobal(const std::string& path)
{
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        return nullptr;
    }
    const DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE || size == 0) {
        return nullptr;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) {
        return nullptr;
    }
    void* bytes = GlobalLock(block);
    DWORD read = 0;
    const bool ok = bytes && ReadFile(file.get(), bytes, size, &read, nullptr) && read == size;
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Decodes the file with OleLoadPicture and draws it into a bitmap of the picture's own size.
HBITMAP loadWithOle(const std::string& path)
{
    // Wine decodes JPEG through a COM object, so COM must be up on this (the only) thread.
    static const bool comUp = [] {
        const auto initialize = systemFunction<decltype(&CoInitialize)>("ole32.dll", "CoInitialize");
        return initialize && SUCCEEDED(initialize(nullptr));
    }();
    const auto createStream = systemFunction<decltype(&CreateStreamOnHGlobal)>("ole32.dll", "CreateStreamOnHGlobal");
    const auto loadPicture = systemFunction<decltype(&OleLoadPicture)>("oleaut32.dll", "OleLoadPicture");
    if (!comUp || !createStream || !loadPicture) {
        return nullptr;
    }
    HGLOBAL block = readIntoGlobal(path);
    if (!block) {
        return nullptr;
    }
    ComRef<IStream> stream;
    if (FAILED(createStream(block, TRUE, stream.put()))) {
        GlobalFree(block);
        return nullptr;
    }
    ComRef<IPicture> picture;
    if (FAILED(loadPicture(stream.get(), 0, FALSE, IID_IPicture, reinterpret_cast<void**>(picture.put())))) {
        return nullptr;
    }
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture->get_Width(&himetricWidth);
    picture->get_Height(&himetricHeight);
    HDC screen = GetDC(nullptr);
    // HIMETRIC is 1/100 mm: 2540 units an inch.
    const int width = MulDiv(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX), 2540);
    const int height = MulDiv(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY), 2540);
    HBITMAP bitmap = width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (bitmap) {
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, bitmap);
        const bool drawn = SUCCEEDED(picture->Render(memory, 0, 0, width, height, 0, himetricHeight,
                                                       himetricWidth, -himetricHeight, nullptr));
        SelectObject(memory, old);
        DeleteDC(memory);
        if (!drawn) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

} // namespace

Image::Image(HWND parent, int id, int left, int top, int width, int height)
{
    static const bool registered = registerClass(kImageClass, &Image::windowProc);
    (void)registered;
    // Clipped by siblings: the movie area lies over the picture in the same place.
    create(parent, kImageClass, WS_VISIBLE | WS_CLIPSIBLINGS, 0, id, left, top, width, height);
}

bool Image::loadFromFile(const std::string& path)
{
    HBITMAP bitmap = nullptr;
    if (hasBmpExtension(path)) {
        bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    } else {
        bitmap = loadWithOle(path);
    }
    bitmap_.reset(bitmap);
    InvalidateRect(handle(), nullptr, TRUE);
    return bitmap != nullptr;
}

void Image::paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle(), &ps);
    RECT rc{};
    GetClientRect(handle(), &rc);
    if (bitmap_) {
        BITMAP info{};
        GetObjectA(bitmap_.get(), sizeof info, &info);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap_.get());
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, rc.right, rc.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else {
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(handle(), &ps);
}

LRESULT CALLBACK Image::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = static_cast<Image*>(fromHandle(hwnd));
    if (msg == WM_PAINT && self) {
        self->paint();
        return 0;
    }
    if (msg == WM_ERASEBKGND) {
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace ui

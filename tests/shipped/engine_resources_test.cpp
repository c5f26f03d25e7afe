// The shipped slideshow.scr as Explorer, the control panel and the installer read it: its version
// resource (the product's version, company and product names) and its icon (the lowest icon group,
// small and large, in 16 colours and in 32-bit colour, transparent outside its frame).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The build tree's Unix path, as Wine's drive Z: shows it.
std::string enginePath()
{
    return std::string("Z:") + ENGINE_FILE;
}

struct VersionWords {
    DWORD ms;
    DWORD ls;
};

VersionWords expectedWords()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(std::sscanf(PROJECT_VERSION, "%u.%u.%u.%u", &a, &b, &c, &d), 4) << PROJECT_VERSION;
    return {MAKELONG(b, a), MAKELONG(d, c)};
}

class VersionResource {
public:
    explicit VersionResource(const std::string& path)
    {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        if (size > 0) {
            data_.resize(size);
            if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) data_.clear();
        }
    }
    bool loaded() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* fixed()
    {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A string of the first translation, found the way a reader of the resource finds it.
    std::string text(const char* name)
    {
        struct Translation {
            WORD language;
            WORD codePage;
        };
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", &value, &length) || length < sizeof(Translation))
            return "(no translation)";
        const auto* first = static_cast<const Translation*>(value);
        char path[64];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", first->language, first->codePage, name);
        if (!VerQueryValueA(data_.data(), path, &value, &length) || length == 0) return "(missing)";
        return std::string(static_cast<const char*>(value));
    }

private:
    std::vector<char> data_;
};

TEST(EngineResources, TheVersionResourceCarriesTheProductsVersionAndNames)
{
    VersionResource version(enginePath());
    ASSERT_TRUE(version.loaded()) << enginePath();
    const VS_FIXEDFILEINFO* fixed = version.fixed();
    ASSERT_NE(fixed, nullptr);
    const VersionWords words = expectedWords();
    EXPECT_EQ(fixed->dwFileVersionMS, words.ms);
    EXPECT_EQ(fixed->dwFileVersionLS, words.ls);
    EXPECT_EQ(fixed->dwProductVersionMS, words.ms);
    EXPECT_EQ(fixed->dwProductVersionLS, words.ls);
    EXPECT_EQ(version.text("FileVersion"), PROJECT_VERSION);
    EXPECT_EQ(version.text("ProductVersion"), PROJECT_VERSION);
    EXPECT_EQ(version.text("CompanyName"), "Slideshow Saver Project");
    EXPECT_EQ(version.text("ProductName"), "Slideshow Saver");
    EXPECT_NE(version.text("LegalCopyright").find("Slideshow Saver Project"), std::string::npos)
        << version.text("LegalCopyright");
    EXPECT_EQ(version.text("OriginalFilename"), "slideshow.scr");
}

BOOL CALLBACK addName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names)
{
    // Only numbered groups are expected; a named one is recorded as 0xFFFF + 1.
    reinterpret_cast<std::set<unsigned>*>(names)->insert(IS_INTRESOURCE(name) ? LOWORD(name) : 0x10000u);
    return TRUE;
}

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD size;
    WORD id;
};
#pragma pack(pop)

TEST(EngineResources, TheIconIsTheLowestGroupWithSmallAndLargeIn16And32BitColour)
{
    const HMODULE module = LoadLibraryExA(enginePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << enginePath();
    std::set<unsigned> groups;
    EnumResourceNamesA(module, RT_GROUP_ICON, addName, reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_FALSE(groups.empty()) << "no icon";
    EXPECT_EQ(*groups.begin(), 1u) << "the first icon group is not 1";

    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(group, nullptr);
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    ASSERT_GE(SizeofResource(module, found), 6 + count * sizeof(GroupEntry));
    std::set<std::pair<int, int>> variants; // size, bits per pixel
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry;
        std::memcpy(&entry, group + 6 + i * sizeof(GroupEntry), sizeof entry);
        variants.insert({entry.width, entry.bits});
    }
    const std::set<std::pair<int, int>> expected{{16, 4}, {32, 4}, {16, 32}, {32, 32}};
    EXPECT_EQ(variants, expected);
    FreeLibrary(module);
}

// Draws the icon over magenta and checks it as Explorer would show it: the corners outside the frame
// show the background, the frame and the sky inside it do not.
void expectDrawnIcon(HICON icon, int size)
{
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, RGB(255, 0, 255)) << "top left corner";
    EXPECT_EQ(GetPixel(dc, size - 1, size - 1) & 0xFFFFFF, RGB(255, 0, 255)) << "bottom right corner";
    EXPECT_NE(GetPixel(dc, size / 2, size / 2) & 0xFFFFFF, RGB(255, 0, 255)) << "centre";
    EXPECT_NE(GetPixel(dc, size / 2, size * 3 / 16) & 0xFFFFFF, RGB(255, 0, 255)) << "top of the frame";
    const COLORREF sky = GetPixel(dc, size * 11 / 32, size * 9 / 32); // above the far hill, left of the sun
    EXPECT_GT(GetBValue(sky), 200) << "no sky: " << std::hex << sky;
    EXPECT_LT(GetRValue(sky), 160) << "no sky: " << std::hex << sky;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Each variant on its own, as a system that picks it (Windows 95 the 16-colour ones) draws it.
TEST(EngineResources, EachIconVariantShowsItsPictureAndIsTransparentOutsideItsFrame)
{
    const HMODULE module = LoadLibraryExA(enginePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << enginePath();
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    ASSERT_GE(SizeofResource(module, found), 6 + count * sizeof(GroupEntry));
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry;
        std::memcpy(&entry, group + 6 + i * sizeof(GroupEntry), sizeof entry);
        SCOPED_TRACE(testing::Message() << entry.width << "x" << entry.height << ", " << entry.bits << " bits");
        const HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(entry.id), RT_ICON);
        ASSERT_NE(image, nullptr);
        auto* bits = static_cast<BYTE*>(LockResource(LoadResource(module, image)));
        const HICON icon = CreateIconFromResourceEx(bits, SizeofResource(module, image), TRUE, 0x00030000, entry.width,
                                                    entry.height, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        expectDrawnIcon(icon, entry.width);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}

// What Explorer and the list of installed programs take: the file's first icon, large and small.
TEST(EngineResources, TheFilesIconIsExtractedLargeAndSmall)
{
    HICON large = nullptr;
    HICON small = nullptr;
    ASSERT_EQ(ExtractIconExA(enginePath().c_str(), 0, &large, &small, 1), 2u);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    {
        SCOPED_TRACE("large");
        expectDrawnIcon(large, GetSystemMetrics(SM_CXICON));
    }
    {
        SCOPED_TRACE("small");
        expectDrawnIcon(small, GetSystemMetrics(SM_CXSMICON));
    }
    DestroyIcon(large);
    DestroyIcon(small);
}

} // namespace

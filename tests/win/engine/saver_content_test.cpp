// The pictures of a data directory: only files the show can draw, by extension in any case, in
// folders too; saver.dat, slideshow.ini and other support files are never candidates.
#include "saver_content.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Creates an empty file, or empties an existing one; only the name matters to the listing.
void write(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    CloseHandle(file);
}

TEST(SaverContent, OnlyPictureFilesAreCandidatesInNameOrder)
{
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string dir = std::string(temp) + "Candidates Test dir\\";
    const std::string folder = dir + "more\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    // Upper, lower and mixed case across every accepted extension, listed already in the order the
    // result must have, since the expected vector is built from them in this order.
    const std::vector<std::string> pictures{"a.JPG", "b.jpeg", "c.Jpe", "d.JFIF", "e.bmp", "f.DIB", "g.gif", "h.PNG"};
    // Names with a picture extension that is not at the end, names with no extension, and support
    // files must all be skipped.
    const std::vector<std::string> others{"saver.dat", "slideshow.ini", "settings.ini", "saver1.dll", "readme.txt",
                                          "no extension", "photo.jpg.txt", "photo.jpgx", "jpg", "i.png.bak"};
    for (const auto& name : pictures) write(dir + name);
    for (const auto& name : others) write(dir + name);
    write(folder + "z.jpg");
    write(folder + "slideshow.ini");

    std::vector<std::string> expected;
    for (const auto& name : pictures) expected.push_back(dir + name);
    expected.push_back(folder + "z.jpg");
    // Full paths are expected: the top-level pictures, then the subfolder's z.jpg, whose
    // neighbouring slideshow.ini is skipped as well.
    EXPECT_EQ(engine::candidatePictures(dir), expected);

    // Files go before their folders, because RemoveDirectoryA fails on a directory that is not
    // empty.
    for (const auto& name : pictures) DeleteFileA((dir + name).c_str());
    for (const auto& name : others) DeleteFileA((dir + name).c_str());
    DeleteFileA((folder + "z.jpg").c_str());
    DeleteFileA((folder + "slideshow.ini").c_str());
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA(dir.c_str());
}

} // namespace

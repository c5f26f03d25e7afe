// The movie check on real header bytes: signatures, the version range, short and missing files,
// and a movie another program is writing.
#include "flash/movie_check.h"

#include "base/result_codes.h"
#include "winsys_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using winsys_test::ScratchDir;

std::string header(const char* signature, unsigned version)
{
    // Signature, version, then a length and some body, as a real movie starts.
    return std::string(signature) + static_cast<char>(version) + std::string("\x40\x00\x00\x00\x78\x00\x05", 7);
}

struct MovieCase {
    const char* label;
    std::string bytes;
    std::int32_t formatResult;
    std::string format;       // movieFormat afterwards
    std::int32_t versionResult;
    unsigned version;         // movieVersion afterwards
};

TEST(MovieCheck, HeaderTable)
{
    const MovieCase cases[] = {
        {"FWS 8", header("FWS", 8), result::ok, "FWS", result::ok, 8},
        {"FWS 3", header("FWS", 3), result::ok, "FWS", result::ok, 3},
        {"FWS 9", header("FWS", 9), result::ok, "FWS", result::swfTooNew, 9},
        {"FWS 2", header("FWS", 2), result::ok, "FWS", result::swfTooOld, 2},
        {"CWS 6, compressed body untouched", "CWS\x06\x10\x27\x00\x00\x78\x9c\xff\xff\xff", result::ok, "CWS",
            result::ok, 6},
        {"CWS 10", header("CWS", 10), result::ok, "CWS", result::swfTooNew, 10},
        {"JPEG", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10), result::notSwf, "\xff\xd8\xff", result::notSwf, 0},
        {"lower case", header("fws", 6), result::notSwf, "fws", result::notSwf, 0},
        {"signature only", "FWS", result::ok, "FWS", result::notSwf, 0},
        {"two bytes", "FW", result::notSwf, "FW", result::notSwf, 0},
        {"empty", "", result::notSwf, "", result::notSwf, 0},
    };
    const ScratchDir dir;
    for (const MovieCase& c : cases) {
        const std::string path = dir / "movie.swf";
        winsys_test::writeFile(path, c.bytes);
        MovieInfo movie {"old", 77};
        EXPECT_EQ(readSWFFileFormatType(movie, path), c.formatResult) << c.label;
        EXPECT_EQ(movie.movieFormat, c.format) << c.label;
        EXPECT_EQ(readSWFFile_FWS_Format(movie, path), c.versionResult) << c.label;
        EXPECT_EQ(movie.movieVersion, c.version) << c.label;
    }
}

TEST(MovieCheck, MissingFileIsNoErrorAndKeepsTheEarlierFormat)
{
    const ScratchDir dir;
    MovieInfo movie {"CWS", 6};
    EXPECT_EQ(readSWFFileFormatType(movie, dir / "none.swf"), result::ok);
    EXPECT_EQ(movie.movieFormat, "CWS");
    EXPECT_EQ(readSWFFile_FWS_Format(movie, dir / "none.swf"), result::ok);
    EXPECT_EQ(movie.movieVersion, 0);
}

TEST(MovieCheck, MovieBeingWrittenIsASystemError)
{
    const ScratchDir dir;
    const std::string path = dir / "movie.swf";
    winsys_test::writeFile(path, header("FWS", 6));
    // Another program holds the movie open for writing: the check shuts writers out, so it
    // cannot open it and reports the sharing violation rather than reading a changing file.
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    MovieInfo movie;
    EXPECT_EQ(readSWFFileFormatType(movie, path), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(readSWFFile_FWS_Format(movie, path), ERROR_SHARING_VIOLATION);
    CloseHandle(writer);
    EXPECT_EQ(readSWFFile_FWS_Format(movie, path), result::ok);
    EXPECT_EQ(movie.movieVersion, 6);
}

} // namespace

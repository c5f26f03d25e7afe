// Helpers for packer tests: a scratch folder, a stub with the offset marker, sample slot contents,
// and an independent little-endian reader of the bytes the packer writes.
#pragma once

#include <package_writer.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_sspack {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path writeText(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// The files a manifest's usual slots name: stub.exe (a 700-byte stub), impborl.dll, engine.scr,
// s7.bin, s9.dll and s10.dll.
void writeSlotFiles(const ScratchDir& dir);

std::vector<std::uint8_t> stubBytes(std::size_t size = 700);
std::vector<std::uint8_t> textBytes(const std::string& text);
std::vector<std::uint8_t> repetitive(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed);

// A complete input: JPEG mode, licence and readme, no Flash installer.
sspack::PackageInput sampleInput();

std::int32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t length);

// Runs the sspack program; returns its exit status, output in *output.
int runSspack(const std::string& arguments, std::string* output = nullptr);
// The same from inside a folder, so that messages name files as an author typed them.
int runSspackIn(const std::filesystem::path& folder, const std::string& arguments, std::string* output = nullptr);

// Picture headers with a given size in pixels, as far as a reader of the size looks.
std::vector<std::uint8_t> jpegOfSize(std::uint16_t width, std::uint16_t height);
std::vector<std::uint8_t> bmpOfSize(std::int32_t width, std::int32_t height);

} // namespace testing_sspack

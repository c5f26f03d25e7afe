// Helpers for packer tests.
#include "test_files.h"

#include <datafile_writer.h>
#include <package_offset_marker.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_sspack {

namespace fs = std::filesystem;

// Builds the fixtures the packer tests share. A ScratchDir is a temporary folder that is removed
// with everything in it when the object goes, and files can be written into it. Other helpers make
// synthetic contents: a stub carrying the package-offset block, repeating text, and xorshift
// noise. There is also a complete sample PackageInput, little-endian reading and slicing of built
// output, a runner for the sspack program that captures its output, and minimal JPEG and BMP
// headers of a chosen size. The generators depend only on their size and seed, so every run builds
// the same bytes.
ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "sspack-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX of pattern in place and returns that same buffer, which is why
    // it is given the mutable data() of a local string.
    path_ = mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // This overload of remove_all reports errors through the error_code instead of throwing, so
    // the destructor never throws; a folder that cannot be removed is left behind.
    fs::remove_all(path_, ignored);
}

fs::path ScratchDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const fs::path file = path_ / name;
    // Parent folders are created first, so a name such as "sub/a.bin" works.
    fs::create_directories(file.parent_path());
    // The temporary stream is closed, and so flushed, at the end of this statement, before the
    // path is returned.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
}

fs::path ScratchDir::writeText(const std::string& name, const std::string& text) const
{
    return write(name, textBytes(text));
}

void writeSlotFiles(const ScratchDir& dir)
{
    dir.write("stub.exe", stubBytes());
    dir.write("impborl.dll", repetitive(2000, 1));
    dir.write("engine.scr", repetitive(6000, 3));
    dir.write("s7.bin", noise(40, 4));
    dir.write("s9.dll", repetitive(800, 5));
    dir.write("s10.dll", repetitive(900, 6));
}

std::vector<std::uint8_t> stubBytes(std::size_t size)
{
    // The stub is filled with 0x90 and begins with "MZ". The offset block goes at byte 300, so
    // size must be at least 300 plus the block's size.
    std::vector<std::uint8_t> stub(size, 0x90);
    stub[0] = 'M';
    stub[1] = 'Z';
    const format::PackageOffsetBlock block = format::makePackageOffsetBlock();
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&block);
    std::copy(raw, raw + sizeof block, stub.begin() + 300);
    return stub;
}

std::vector<std::uint8_t> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> repetitive(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>("screen saver engine "[(i + seed) % 20] + (i / 97) % 3);
    return bytes;
}

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    // The +1 makes seed 0 start from 1, because a xorshift state of 0 would stay 0.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Each byte is the low 8 bits of the state after one xorshift step with shifts 13, 17 and
        // 5.
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

sspack::PackageInput sampleInput()
{
    sspack::PackageInput input;
    input.stub = stubBytes();
    format::setTitle(input.header, "Ocean Dreams");
    input.header.mode = 8;
    input.header.licenseFlag = 1;
    input.header.readmeFlag = 1;
    input.header.flashVersionIndex = 1;
    input.header.offerDisplayProperties = 1;
    // Each call stores a SlotInput whose kind is taken from kSlotKinds at the same index. The
    // calls below leave indices 0 and 2 untouched.
    auto slot = [&](std::size_t index, std::string name, std::vector<std::uint8_t> content,
                    sspack::CompressChoice compress = sspack::CompressChoice::automatic) {
        input.slots[index] = sspack::SlotInput{std::move(name), std::move(content), compress, format::kSlotKinds[index]};
    };
    slot(1, "impborl.dat", repetitive(3000, 1)); // compressible, but the library is never compressed
    slot(3, "installer.jpg", noise(1500, 3));
    slot(4, "licence.txt", textBytes(std::string(40, 'L') + "\r\nYou may copy this saver.\r\n"));
    slot(5, "readme.txt", textBytes("Read me.\r\n"), sspack::CompressChoice::never);
    slot(6, "Ocean Dreams.scr", repetitive(9000, 6));
    slot(7, "support.bin", noise(64, 7));
    sspack::DataFileInput data;
    data.members.push_back({"movie.swf", repetitive(2500, 8), sspack::CompressChoice::automatic, false, 0});
    // Slot 8 holds a packer-built data file with a single member and is always compressed.
    slot(8, "saver.ssd", sspack::buildDataFile(data), sspack::CompressChoice::always);
    slot(9, "saver1.dll", repetitive(4000, 9));
    slot(10, "saver2.dll", std::vector<std::uint8_t>{}); // empty: only a compressed stream can hold it
    return input;
}

std::int32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // The four bytes are assembled least significant first and reinterpreted as signed. For
    // example, 01 00 00 80 gives 0x80000001, which is -2147483647. at() throws if at + 3 is past
    // the end.
    return static_cast<std::int32_t>(std::uint32_t(bytes.at(at)) | std::uint32_t(bytes.at(at + 1)) << 8 |
                                     std::uint32_t(bytes.at(at + 2)) << 16 | std::uint32_t(bytes.at(at + 3)) << 24);
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t length)
{
    // No bounds are checked, so at + length must not exceed bytes.size().
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + length)};
}

int runSspack(const std::string& arguments, std::string* output)
{
    return runSspackIn({}, arguments, output);
}

int runSspackIn(const std::filesystem::path& folder, const std::string& arguments, std::string* output)
{
    // The folder is quoted for the shell, and the command runs after a cd into it.
    const std::string enter = folder.empty() ? "" : "cd '" + folder.string() + "' && ";
    // With 2>&1, messages on standard error arrive in the same captured text.
    const std::string command = enter + std::string(SSPACK_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    std::array<char, 4096> buffer;
    // Reading continues until fread returns 0, at end of output or on error.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    // A program ended by a signal gives -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/* A JPEG start (FF D8), an APP0 segment of 16 bytes, a baseline frame header (FF C0, length 17,
   precision 8, height, width, 3 components) and the end marker. */
std::vector<std::uint8_t> jpegOfSize(std::uint16_t width, std::uint16_t height)
{
    // The APP0 length 0x0010 counts its own two bytes, "JFIF\0", the version, units, density and
    // thumbnail size.
    std::vector<std::uint8_t> file = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // The frame length 0x11 is 17 bytes: length 2, precision 1, height 2, width 2, count 1, and 3
    // for each of the three components. Height and width are big-endian, so a width of 640 is
    // written 02 80.
    const std::uint8_t frame[] = {0xFF, 0xC0, 0x00, 0x11, 8, std::uint8_t(height >> 8), std::uint8_t(height),
                                  std::uint8_t(width >> 8), std::uint8_t(width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    file.insert(file.end(), std::begin(frame), std::end(frame));
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

/* "BM", file size, reserved, pixel offset 54; a 40-byte information header with width and height. */
std::vector<std::uint8_t> bmpOfSize(std::int32_t width, std::int32_t height)
{
    // 54 bytes are the 14-byte file header plus the 40-byte information header. No pixel data
    // follows, so the recorded file size and pixel offset are both 54.
    std::vector<std::uint8_t> file(54, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    // One plane at byte 26 and 24 bits per pixel at byte 28.
    file[26] = 1;
    file[28] = 24;
    return file;
}

} // namespace testing_sspack

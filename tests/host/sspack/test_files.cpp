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

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "sspack-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path ScratchDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
}

fs::path ScratchDir::writeText(const std::string& name, const std::string& text) const
{
    return write(name, textBytes(text));
}

std::vector<std::uint8_t> stubBytes(std::size_t size)
{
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
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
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
    slot(8, "saver.ssd", sspack::buildDataFile(data), sspack::CompressChoice::always);
    slot(9, "saver1.dll", repetitive(4000, 9));
    slot(10, "saver2.dll", std::vector<std::uint8_t>{}); // empty: only a compressed stream can hold it
    return input;
}

std::int32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::int32_t>(std::uint32_t(bytes.at(at)) | std::uint32_t(bytes.at(at + 1)) << 8 |
                                     std::uint32_t(bytes.at(at + 2)) << 16 | std::uint32_t(bytes.at(at + 3)) << 24);
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t length)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + length)};
}

int runSspack(const std::string& arguments, std::string* output)
{
    const std::string command = std::string(SSPACK_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testing_sspack

// The dcl command-line tool: round trips, exit codes, and files left untouched on failure.
#include "sample_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each test gets a directory named after the process id, made in SetUp and removed with everything
// in it by TearDown, so files from one test never reach the next.
class DclTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dcl_tool_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    // Runs the tool with the given arguments; returns its exit status.
    int run(const std::string& args) const {
        // The shell sends both streams into files in that directory, so each call overwrites the
        // stdout and stderr of the call before it, and the tests read them from there.
        std::string command = std::string(DCL_TOOL) + " " + args + " >" + path("stdout").string() + " 2>" +
                              path("stderr").string();
        int status = std::system(command.c_str());
        // A tool killed by a signal has no exit status and yields -1, which never matches the 0, 2
        // or 3 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static void write(const fs::path& p, const Bytes& data) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                 static_cast<std::streamsize>(data.size()));
    }
    static Bytes read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

TEST_F(DclTool, HelpDescribesBothCommands) {
    EXPECT_EQ(run("--help"), 0);
    std::string help = [&] { Bytes b = read(path("stdout")); return std::string(b.begin(), b.end()); }();
    EXPECT_NE(help.find("implode"), std::string::npos);
    EXPECT_NE(help.find("explode"), std::string::npos);
    EXPECT_EQ(run("implode --help"), 0);
}

TEST_F(DclTool, RoundTripWithEveryOption) {
    Bytes data = samples::text(20000);
    write(path("in"), data);
    // The same input and the same z and out paths serve every option set, so each pass overwrites
    // the outputs of the last; the empty string runs implode with its defaults.
    for (const char* options : {"", "-a", "-d 1024", "-d 2048 --best", "-a -d 4096 --best"}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(run(std::string("implode ") + options + " " + path("in").string() + " " + path("z").string()), 0);
        ASSERT_EQ(run("explode " + path("z").string() + " " + path("out").string()), 0);
        EXPECT_EQ(read(path("out")), data);
    }
}

TEST_F(DclTool, BadStreamFailsAndLeavesTheOutputAlone) {
    write(path("bad"), Bytes{0x00, 0x04, 0x82, 0x92, 0x47, 0xc0, 0x3f});  // copies from before the start
    write(path("out"), Bytes{'k', 'e', 'e', 'p'});
    // Exit status 3 marks a stream that fails to decode, apart from the 2 given below for file
    // errors.
    EXPECT_EQ(run("explode " + path("bad").string() + " " + path("out").string()), 3);
    EXPECT_EQ(read(path("out")), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(path("out.part")));
    EXPECT_FALSE(read(path("stderr")).empty());
}

TEST_F(DclTool, UsageAndFileErrors) {
    write(path("in"), Bytes{1, 2, 3});
    // A missing input gives 2 and must not create the output file.
    EXPECT_EQ(run("implode " + path("missing").string() + " " + path("z").string()), 2);
    EXPECT_FALSE(fs::exists(path("z")));
    EXPECT_EQ(run("implode " + path("in").string() + " " + path("no/such/dir/z").string()), 2);
    // These runs only need to fail; their exact codes are not checked.
    EXPECT_NE(run("implode -d 512 " + path("in").string() + " " + path("z").string()), 0);
    EXPECT_NE(run("explode " + path("in").string()), 0);
    EXPECT_NE(run(""), 0);
    // Checked again after the refused option, so a rejected run also leaves no output behind.
    EXPECT_FALSE(fs::exists(path("z")));
}

}  // namespace

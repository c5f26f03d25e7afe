// The dcl tool: implode or explode one file with our codec.
#include "dcl.hpp"
#include "file_io.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

// Exit codes beyond CLI11's own for usage errors.
constexpr int exitFileError = 2;
constexpr int exitBadStream = 3;

// One set of arguments serves both subcommands: explode fills only input and output, and the
// implode fields keep their defaults.
struct Arguments {
    std::string input;
    std::string output;
    bool ascii = false;
    unsigned dictionary = 4096;
    bool best = false;
};

int runImplode(const Arguments& args) {
    std::vector<std::uint8_t> data = dcltool::readFile(args.input);
    dcl::ImplodeOptions options;
    options.literals = args.ascii ? dcl::LiteralMode::ascii : dcl::LiteralMode::binary;
    options.dictionarySize = args.dictionary;
    options.best = args.best;
    // The dictionary size has already passed CLI11's membership check, so implodeBuffer's size
    // rejection cannot fire from here; its other exceptions reach main's handlers.
    std::vector<std::uint8_t> stream = dcl::implodeBuffer(data, options);
    dcltool::writeFileReplacing(args.output, stream);
    return 0;
}

int runExplode(const Arguments& args) {
    std::vector<std::uint8_t> stream = dcltool::readFile(args.input);
    std::vector<std::uint8_t> data;
    // On a bad stream nothing is written, so an existing OUT keeps its contents.
    int code = dcl::explodeBuffer(stream, data);
    if (code != dcl::result::ok) {
        std::cerr << "dcl: '" << args.input << "' is not a valid imploded stream: " << dcl::resultText(code)
                  << " (code " << code << "); nothing written\n";
        return exitBadStream;
    }
    dcltool::writeFileReplacing(args.output, data);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Compress (implode) and expand (explode) files in the DCL imploded format."};
    // Exactly one subcommand is required, so when implode was not parsed, explode was; the choice
    // below relies on that.
    app.require_subcommand(1);
    Arguments args;

    CLI::App* implode = app.add_subcommand("implode", "Compress IN into the imploded stream OUT.");
    implode->add_flag("-a,--ascii", args.ascii, "code literals for text (default: plain binary literals)");
    implode->add_option("-d,--dictionary", args.dictionary, "dictionary size in bytes")
        ->check(CLI::IsMember({1024u, 2048u, 4096u}))
        ->capture_default_str();
    implode->add_flag("--best", args.best, "search harder for the smallest stream (slower)");
    implode->add_option("IN", args.input, "file to compress")->required();
    implode->add_option("OUT", args.output, "stream to write (replaced only on success)")->required();

    CLI::App* explode = app.add_subcommand("explode", "Expand the imploded stream IN into OUT.");
    explode->add_option("IN", args.input, "stream to expand")->required();
    explode->add_option("OUT", args.output, "file to write (replaced only on success)")->required();

    app.footer("Exit status: 0 success, 2 file error, 3 IN is not a valid stream; other values are usage errors.");
    // On a usage error or a help request this returns from main with CLI11's own exit code.
    CLI11_PARSE(app, argc, argv);

    try {
        return implode->parsed() ? runImplode(args) : runExplode(args);
    } catch (const dcltool::FileError& e) {
        std::cerr << "dcl: " << e.what() << '\n';
        return exitFileError;
    } catch (const std::exception& e) {
        std::cerr << "dcl: " << e.what() << '\n';
        return exitFileError;
    }
}

// Runs one operation once inside measured_region(), for callgrind's --toggle-collect, and prints
// the sizes: `measure OPERATION FILE TYPE DICT` -> "input=N output=M".
#include "codecs.hpp"

#include <iostream>

extern "C" __attribute__((noinline)) void measured_region(bench::Operation op, const bench::Bytes& input,
                                                          bench::Setting setting, bench::Bytes& output) {
    output = bench::run(op, input, setting);
}

int main(int argc, char** argv) {
    bench::Operation op;
    if (argc != 5 || !bench::parseOperation(argv[1], op)) {
        std::cerr << "usage: dcl_measure OPERATION FILE TYPE(0|1) DICT(1024|2048|4096)\n";
        return 2;
    }
    try {
        bench::Setting setting{static_cast<unsigned>(std::stoul(argv[3])), static_cast<unsigned>(std::stoul(argv[4]))};
        bench::Bytes file = bench::readFile(argv[2]);
        bench::Bytes input = bench::prepare(op, file, setting);
        bench::Bytes output;
        measured_region(op, input, setting, output);
        std::cout << "input=" << input.size() << " output=" << output.size() << '\n';
        // An explode must give the file back; an implode's stream must explode to it.
        bench::Bytes check = bench::isExplode(op) ? output : bench::run(bench::Operation::stormExplode, output, setting);
        if (check != file) {
            std::cerr << "dcl_measure: " << argv[1] << " on " << argv[2] << " did not round-trip\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "dcl_measure: " << e.what() << '\n';
        return 2;
    }
    return 0;
}

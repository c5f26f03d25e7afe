// Throughput of our codec and StormLib's on every corpus file (Google Benchmark):
// `dcl_throughput CORPUS_DIR [benchmark options]`, dictionary 4096, both literal modes.
#include "codecs.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Registers 10 benchmarks for the file, two literal modes times five operations, without
// ours-implode-best. The file and each prepared input sit in shared_ptrs captured by value, so
// they outlive this call while the benchmarks run later.
void registerFile(const std::filesystem::path& path) {
    auto file = std::make_shared<bench::Bytes>(bench::readFile(path.string()));
    const char* names[] = {"storm-explode", "ours-explode", "ours-explode-stream", "storm-implode", "ours-implode"};
    for (unsigned type : {0u, 1u}) {
        for (const char* name : names) {
            bench::Operation op;
            // The result is ignored; every name in the list is one parseOperation knows.
            bench::parseOperation(name, op);
            bench::Setting setting{type, 4096};
            auto input = std::make_shared<bench::Bytes>(bench::prepare(op, *file, setting));
            std::string label = path.filename().string() + (type ? "/ascii/" : "/binary/") + name;
            benchmark::RegisterBenchmark(label.c_str(), [=](benchmark::State& state) {
                for (auto _ : state) benchmark::DoNotOptimize(bench::run(op, *input, setting));
                // Both directions count the original file's size, so explode and implode rates use
                // one measure.
                state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->size()));
            });
        }
    }
}

}  // namespace

// Sorting the directory listing keeps the registration order stable between runs.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) registerFile(f);
    // Drops the corpus directory by shifting argv, so `dcl_throughput dir --x` reaches
    // benchmark::Initialize as `dcl_throughput --x`.
    argv[1] = argv[0];
    --argc;
    ++argv;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// How long checking a whole class takes: 1,000 documents of 50 formula lines
// each, every one loaded from disk and every line inspected, as quillo-check
// does for the files it is given. The documents are made in a temporary
// folder before the timing starts; the results are written to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/class_documents.h"
#include "core/context.h"
#include "document/checker.h"

// The bench's own evaluation context.
static EvalContext Bench;

namespace {

constexpr int DOCUMENTS = 1000;
constexpr int LINES_PER_DOCUMENT = 50;

// The class's documents, each loaded and checked in the timing.
struct ClassFolder {
    bench::TemporaryFolder folder{"quillo-bench"};
    std::vector<std::string> paths;

    ClassFolder()
    {
        for (int d = 0; d < DOCUMENTS; d++) {
            std::vector<std::string> lines;
            for (int i = 0; i < LINES_PER_DOCUMENT; i++)
                lines.push_back(bench::CLASS_LINES[(d + i) % bench::CLASS_LINE_KINDS]);
            std::string path = (folder.path / ("student" + std::to_string(d) + ".sem")).string();
            bench::WriteClassDocument(path, lines);
            paths.push_back(path);
        }
    }
};

void BM_CheckClass(benchmark::State& state)
{
    ClassFolder files;
    FILE* sink = fopen("/dev/null", "w");
    for (auto _ : state)
        for (const std::string& path : files.paths)
            benchmark::DoNotOptimize(CheckSemFile(Bench, path.c_str(), sink, sink));
    fclose(sink);
    state.SetItemsProcessed(state.iterations() * DOCUMENTS);
    state.counters["lines/s"] =
        benchmark::Counter((double)state.iterations() * DOCUMENTS * LINES_PER_DOCUMENT, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckClass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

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

#include "document/checker.h"

namespace {

constexpr int DOCUMENTS = 1000;
constexpr int LINES_PER_DOCUMENT = 50;

// Lines a class writes: sentences true and false, open and ill-formed lines,
// nested quantifiers, and one refusal (a name no object bears).
const char* const LINES[] = {
    "\xBF\xF8(a)",                                             /* 원(a) */
    "\xB4\xF5\xC5\xA9\xB4\xD9(a, b)",                          /* 더크다(a, b) */
    "(\xBF\xF8(a) \xA1\xFC \xBB\xE7\xB0\xA2\xC7\xFC(b))",      /* (원(a) ∧ 사각형(b)) */
    "\xA2\xA3x (\xBF\xF8(x) \xA1\xE6 \xA1\xAD\xBB\xE7\xB0\xA2\xC7\xFC(x))", /* ∀x (원(x) → ∼사각형(x)) */
    "\xA2\xA3x \xA2\xA4y \xA2\xA4z \xB0\xA1\xBF\xEE\xB5\xA5(x, y, z)",     /* ∀x ∃y ∃z 가운데(x, y, z) */
    "\xA2\xA4x \xA2\xA3y \xA1\xAD\xB4\xF5\xC0\xDB\xB4\xD9(y, x)", /* ∃x ∀y ∼더작다(y, x) */
    "(\xBF\xDE\xC2\xCA(x, a) \xA1\xFC \xC5\xA9\xB4\xD9(y))",   /* (왼쪽(x, a) ∧ 크다(y)) */
    "\xBF\xF8(a",                                              /* 원(a */
    "\xBF\xF8(c9)",                                            /* 원(c9): no object bears c9 */
    "\xA2\xA3x \xA2\xA3y (\xBE\xD5(x, y) \xA1\xEA \xB5\xDA(y, x))", /* ∀x ∀y (앞(x, y) ↔ 뒤(y, x)) */
};
constexpr int LINE_KINDS = sizeof LINES / sizeof LINES[0];

// 14 objects, some named a..e, c0 and c1: {CellIndex, kind, label}.
const int OBJECTS[][3] = {
    {9, 1, 1}, {34, 6, 2}, {53, 8, 3}, {22, 7, 4}, {36, 2, 5}, {56, 5, 6}, {7, 9, 7},
    {27, 4, 0}, {46, 3, 0}, {2, 5, 0}, {49, 3, 0}, {63, 1, 0}, {16, 8, 0}, {43, 9, 0},
};

struct ClassFolder {
    std::filesystem::path folder;
    std::vector<std::string> paths;

    ClassFolder()
    {
        char name[] = "/tmp/quillo-bench-XXXXXX";
        folder = mkdtemp(name);
        for (int d = 0; d < DOCUMENTS; d++) {
            std::string path = (folder / ("student" + std::to_string(d) + ".sem")).string();
            FILE* file = fopen(path.c_str(), "wb");
            fputs("** Editing this file is not recommended. **\r\n", file);
            for (int i = 0; i < LINES_PER_DOCUMENT; i++)
                fprintf(file, "%s\r\n", LINES[(d + i) % LINE_KINDS]);
            fputs("**\r\n", file);
            int cells[64][2] = {};
            for (const auto& object : OBJECTS) {
                cells[object[0]][0] = object[1];
                cells[object[0]][1] = object[2];
            }
            for (const auto& cell : cells)
                fprintf(file, " %2d %2d\r\n", cell[0], cell[1]);
            fclose(file);
            paths.push_back(path);
        }
    }
    ~ClassFolder() { std::filesystem::remove_all(folder); }
};

void BM_CheckClass(benchmark::State& state)
{
    ClassFolder files;
    FILE* sink = fopen("/dev/null", "w");
    for (auto _ : state)
        for (const std::string& path : files.paths)
            benchmark::DoNotOptimize(CheckSemFile(path.c_str(), sink, sink));
    fclose(sink);
    state.SetItemsProcessed(state.iterations() * DOCUMENTS);
    state.counters["lines/s"] =
        benchmark::Counter((double)state.iterations() * DOCUMENTS * LINES_PER_DOCUMENT, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckClass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

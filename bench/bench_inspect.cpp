// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the inspection of one line (lex, bind, parse, evaluate) for
// sentences of 1 to 5 nested quantifiers, on a full board of 64 objects and
// on a board of 16. Reports the time per inspection and, as the counter
// "SemVal", the evaluator's calls per inspection. Nothing here asserts a time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/evaluator.h"
#include "core/inspect.h"
#include "document/user_report.h"
#include "core/world.h"

// The bench's own evaluation context: its board, watch and sink.
static EvalContext Bench;

namespace {

// The suite: readable form in the comment, cp949 bytes in the literal.
struct Entry {
    const char* name;
    const char* line;
};
const Entry SUITE[] = {
    /* name          line */
    {"q1_all", "\xA2\xA3x (\xC5\xA9\xB4\xD9(x) \xA1\xFD \xA1\xAD\xC5\xA9\xB4\xD9(x))"},
    /* ∀x (크다(x) ∨ ∼크다(x)) */
    {"q2_all_const", "\xA2\xA3x\xA2\xA3y ((\xBF\xDE\xC2\xCA(x,y) \xA1\xFC \xB4\xF5\xC5\xA9\xB4\xD9(x,a)) \xA1\xE6 \xA1\xAD\xBF\xDE\xC2\xCA(y,x))"},
    /* ∀x∀y ((왼쪽(x,y) ∧ 더크다(x,a)) → ∼왼쪽(y,x)) */
    {"q3_all", "\xA2\xA3x\xA2\xA3y\xA2\xA3z (\xB0\xA1\xBF\xEE\xB5\xA5(x,y,z) \xA1\xE6 \xB0\xA1\xBF\xEE\xB5\xA5(z,y,x))"},
    /* ∀x∀y∀z (가운데(x,y,z) → 가운데(z,y,x)) */
    {"q3_mixed", "\xA2\xA3x\xA2\xA4y\xA2\xA3z (\xBF\xDE\xC2\xCA(z,y) \xA1\xFD \xA1\xAD\xBF\xDE\xC2\xCA(z,x))"},
    /* ∀x∃y∀z (왼쪽(z,y) ∨ ∼왼쪽(z,x)) */
    {"q4_all", "\xA2\xA3x\xA2\xA3y\xA2\xA3z\xA2\xA3u ((x\xA3\xBDy \xA1\xFC y\xA3\xBDz) \xA1\xE6 (z\xA3\xBDu \xA1\xE6 x\xA3\xBDu))"},
    /* ∀x∀y∀z∀u ((x＝y ∧ y＝z) → (z＝u → x＝u)) */
    {"q5_mixed", "\xA2\xA3x\xA2\xA4y\xA2\xA3z\xA2\xA4u\xA2\xA3v (\xB5\xDA(v,u) \xA1\xFD (y\xA3\xBDx \xA1\xFC z\xA1\xC1v))"},
    /* ∀x∃y∀z∃u∀v (뒤(v,u) ∨ (y＝x ∧ z≠v)) */
    {"q5_all", "\xA2\xA3x\xA2\xA3y\xA2\xA3z\xA2\xA3u\xA2\xA3v (x\xA3\xBDy \xA1\xE6 (z\xA3\xBDu \xA1\xE6 (u\xA1\xC1v \xA1\xFD u\xA3\xBDv)))"},
    /* ∀x∀y∀z∀u∀v (x＝y → (z＝u → (u≠v ∨ u＝v))) */
};

// Fills the board with objects of every kind: all 64 cells, or 16 spread
// over it. Each board names a..e on five of its objects.
void FillBoard(int objects)
{
    ClearGrid(Bench.world);
    int step = GRID_CELLS / objects;
    for (int i = 0; i < objects; i++) {
        CellIndex c = (i * step + (i / 8) % step) % GRID_CELLS;
        Bench.world[c].kind = 1 + (i * 5) % KIND_MAX;
        Bench.world[c].label = (int16_t)(i < 5 ? i + 1 : 0);
    }
}

int Reports = 0; // any report spoils the figures
void CountReport(int, const char*) { Reports++; }

void InspectEntry(benchmark::State& state, int objects, const char* line)
{
    FillBoard(objects);
    SetReportSink(CountReport);
    Bench.sink = CountReport;
    InspectionResult result = {0, 0, 0};
    unsigned long long calls = 0;
    for (auto _ : state) {
        unsigned long long before = Bench.semValCalls;
        int inspected = InspectLine(Bench, line, &result);
        calls = Bench.semValCalls - before;
        benchmark::DoNotOptimize(inspected);
        benchmark::DoNotOptimize(result);
    }
    state.counters["SemVal"] = (double)calls;
    state.counters["true"] = result.isTrue;
    if (Reports != 0 || !result.sentence)
        state.SkipWithError("the line was not inspected as a sentence");
}

} // namespace

int main(int argc, char** argv)
{
    const int boards[] = {64, 16};
    for (int objects : boards)
        for (const Entry& e : SUITE) {
            std::string name = std::string(e.name) + "/board" + std::to_string(objects);
            benchmark::RegisterBenchmark(name.c_str(), InspectEntry, objects, e.line)
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the sentences of worst_suite.h on a full board of 64 objects:
// per sentence its length in tokens, its truth value and the time of one
// fast evaluation (the median of a few runs, or one run when it is long),
// and the nodes of the searches and loops it went through (the context's step counter:
// the same on every machine, whatever its load).
// An evaluation is stopped after --cap seconds (default 60) and shown as
// "> cap"; the summary names the slowest sentence. Nothing here asserts a
// time.
//
// Usage: bench_worst [--cap SECONDS] [--only NAME]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/corpus/fasteval_suite.h"
#include "tests/corpus/worst_suite.h"
#include "core/context.h"
#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "document/user_report.h"
#include "core/world.h"
#include "tests/support/cp949.h"

// The bench's own evaluation context: its board, watch and sink.
static EvalContext Bench;

namespace {

constexpr int FULL_BOARD = 64;
constexpr double MEASURE_S = 0.2; // repeat a short evaluation for at least this long
constexpr int MOST_RUNS = 15;

int CapMs = 60000;

void Ignore(int, const char*) {}

int StopAtCap(int elapsedMs)
{
    return elapsedMs >= CapMs;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    const char* only = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--cap") == 0 && i + 1 < argc)
            CapMs = (int)(atof(argv[++i]) * 1000);
        else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else {
            fprintf(stderr, "usage: bench_worst [--cap SECONDS] [--only NAME]\n");
            return 2;
        }
    }
    SetReportSink(Ignore);
    Bench.watch = EvaluationWatch{StopAtCap, nullptr};
    FillSuiteBoard(FULL_BOARD, Bench.world);
    printf("One fast evaluation on %d objects (median of up to %d runs), stopped after %.0f s.\n\n", FULL_BOARD,
           MOST_RUNS, CapMs / 1000.0);
    printf("%-22s %6s %5s %12s %12s\n", "sentence", "tokens", "true", "ms", "steps");
    double slowest = -1;
    const char* slowestName = "";
    int bad = 0;
    for (const WorstSentence& s : WORST_SUITE) {
        if (only != nullptr && strcmp(only, s.name) != 0)
            continue;
        std::string line = Cp949(s.line);
        TokenList list;
        int count = Lex(Bench, line.c_str(), &list);
        FormulaNode* tree = count > 0 && BindConstants(Bench, list.tokens, count) ? Parse(Bench, list.tokens, count) : nullptr;
        if (tree == nullptr || FreeVariables(tree) != 0) {
            printf("%-22s not a sentence\n", s.name);
            bad++;
            FreeTree(tree);
            continue;
        }
        std::vector<double> times;
        int value = 0;
        unsigned long long steps = FastCountersOf(Bench).steps;
        auto start = std::chrono::steady_clock::now();
        do {
            auto one = std::chrono::steady_clock::now();
            value = FastSemVal(Bench, tree);
            times.push_back(Seconds(one));
            if (times.size() == 1)
                steps = FastCountersOf(Bench).steps - steps;
        } while (value != EVALUATION_STOPPED && Seconds(start) < MEASURE_S && (int)times.size() < MOST_RUNS);
        FreeTree(tree);
        std::sort(times.begin(), times.end());
        double median = times[times.size() / 2];
        char ms[32];
        if (value == EVALUATION_STOPPED)
            snprintf(ms, sizeof ms, "> %.0f s", CapMs / 1000.0);
        else if (median * 1000 < 10)
            snprintf(ms, sizeof ms, "%.3f", median * 1000);
        else
            snprintf(ms, sizeof ms, "%.1f", median * 1000);
        printf("%-22s %6d %5s %12s %12llu\n", s.name, count, value == EVALUATION_STOPPED ? "?" : value ? "1" : "0", ms,
               steps);
        fflush(stdout);
        if (value == EVALUATION_STOPPED)
            median = 1e9;
        if (median > slowest) {
            slowest = median;
            slowestName = s.name;
        }
    }
    if (slowest >= 1e9)
        printf("\nslowest: %s, stopped after %.0f s\n", slowestName, CapMs / 1000.0);
    else if (slowest >= 0)
        printf("\nslowest: %s, %.1f ms\n", slowestName, slowest * 1000);
    return bad != 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The world engine's answer times: for each sentence line of the example
// document on its own board, and for seeded random sentences of up to 3 (and
// then 4) nested quantifiers on random boards, the nearest world where the
// sentence has the other value from the one it has now. Prints the median
// and the longest answer of each set, and how the answers ended. Sentences
// of 4 quantifiers run under a watch that stops a search at 10 s.
//
//   bench_worlds [--slowest N] [--answers] [--seed N] [EXAMPLE.sem]
//
// --slowest N lists the lines (cp949) of the N longest answers of each set;
// --answers prints each answer's outcome and numbers of changed squares and
// properties, so that two builds of the engine can be compared answer by
// answer; --seed N draws other random sets (20260117 unless told).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/inspect.h"
#include "document/user_report.h"
#include "core/symbols.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "tests/support/cp949.h"
#include "tests/support/random_corpus.h"
#include "worlds/find_world.h"

// The bench's own evaluation context: its board, watch and sink.
static EvalContext Bench;

namespace {

// The sentences: every connective, quantifier and predicate over x..w, a
// name one term in five, identities in prefix form; boards of 2 to 13
// objects, the first five named ones bearing a..e.
const SentenceShape SENTENCES = {.identity = IDENTITY_PREFIX};
const BoardShape BOARDS = {.lastLabel = 5};

void DropReport(int, const char*) {}

double StopAfterMs = 0;
int AnswersShown = 0;    // --answers: each answer's outcome and changes, to compare two builds
size_t SlowestShown = 0; // --slowest N: the lines of the N longest answers of each set, in cp949
int PollLimit(int elapsedMs) { return elapsedMs >= StopAfterMs; }

struct Tally {
    std::vector<double> seconds;
    std::vector<std::pair<double, std::string>> timed; // each answer's time and its line
    int found = 0, none = 0, stopped = 0, other = 0, changes = 0, properties = 0;
    int finerCut = 0; // found, the finer descent out of work before its proof
};

// The nearest world where the line has the other value; the time it took.
void Turn(const char* line, const EvaluationWatch* watch, Tally* tally)
{
    InspectionResult now = {0, 0, 0};
    int wanted = InspectLine(Bench, line, &now) && now.sentence ? !now.isTrue : 1;
    Cell given[GRID_CELLS];
    memcpy(given, Bench.world.cells, sizeof given);
    WorldGoal goal = {line, wanted};
    static WorldSearchResult result;
    auto start = std::chrono::steady_clock::now();
    WorldSearchOutcome outcome = FindNearestWorld(given, &goal, 1, watch, &result);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tally->seconds.push_back(seconds);
    tally->timed.emplace_back(seconds, line);
    if (AnswersShown)
        printf("answer %zu: outcome %d, %d changes, %d properties: %s\n", tally->seconds.size(), outcome,
               outcome == WORLD_FOUND ? result.changes : 0, outcome == WORLD_FOUND ? result.properties : 0, line);
    switch (outcome) {
    case WORLD_FOUND:
        tally->found++;
        tally->changes += result.changes;
        tally->properties += result.properties;
        tally->finerCut += result.finerCut;
        break;
    case WORLD_NONE: tally->none++; break;
    case WORLD_STOPPED: tally->stopped++; break;
    default: tally->other++; fprintf(stderr, "outcome %d: %s\n", outcome, result.detail); break;
    }
}

void Print(const char* name, Tally tally)
{
    std::sort(tally.seconds.begin(), tally.seconds.end());
    size_t n = tally.seconds.size();
    double median = n ? tally.seconds[n / 2] : 0, longest = n ? tally.seconds[n - 1] : 0;
    double p90 = n ? tally.seconds[n * 9 / 10] : 0;
    printf("%-34s %4zu answers: median %.3f s, 90%% %.3f s, longest %.3f s; %d found (%d changes, %d properties), "
           "%d none, %d stopped, %d other; finer descent cut short in %d\n",
           name, n, median, p90, longest, tally.found, tally.changes, tally.properties, tally.none, tally.stopped,
           tally.other, tally.finerCut);
    std::sort(tally.timed.begin(), tally.timed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < tally.timed.size() && i < SlowestShown; i++)
        printf("    %.3f s  %s\n", tally.timed[i].first, tally.timed[i].second.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    SetReportSink(DropReport);
    const char* example = nullptr;
    uint64_t seed = 20260117;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--slowest") == 0 && i + 1 < argc)
            SlowestShown = (size_t)atoi(argv[++i]);
        else if (strcmp(argv[i], "--answers") == 0)
            AnswersShown = 1;
        else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = strtoull(argv[++i], nullptr, 10);
        else if (argv[i][0] == '-') {
            fprintf(stderr, "usage: bench_worlds [--slowest N] [--answers] [--seed N] [EXAMPLE.sem]\n");
            return 2;
        } else
            example = argv[i];
    }
    printf("solver: %s\n", WorldSolverVersion().c_str());
    if (example != nullptr) {
        Tally tally;
        ClearGrid(Bench.world);
        if (!LoadSemFile(Bench.world, example) || LastSemLoadOutcome() != SEM_LOADED) {
            fprintf(stderr, "bench_worlds: cannot read %s\n", example);
            return 2;
        }
        Cell board[GRID_CELLS];
        memcpy(board, Bench.world.cells, sizeof board);
        for (int i = 0; i < FormulaLines.count; i++)
            if (IsSentenceLine(FormulaLines.lines[i])) {
                memcpy(Bench.world.cells, board, sizeof board);
                Turn(FormulaLines.lines[i], nullptr, &tally);
            }
        Print("example document, each line turned", tally);
    }
    const struct {
        const char* name;
        int count, quantifiers;
        double stopMs;
    } sets[] = {
        {"200 random, up to 3 quantifiers", 200, 3, 0},
        {"50 random, 4 quantifiers", 50, 4, 10000},
    };
    for (const auto& set : sets) {
        Random random = {seed};
        Tally tally;
        StopAfterMs = set.stopMs;
        EvaluationWatch watch = {PollLimit, nullptr};
        for (int i = 0; i < set.count; i++) {
            std::vector<std::string> names = RandomBoard(&random, BOARDS, 2 + (int)random.Next(12), Bench.world.cells);
            int size = 1 + (int)random.Next(6);
            int quantifiers = set.quantifiers == 4 ? 4 : 1 + (int)random.Next(3);
            std::string line = Cp949(RandomSentence(&random, SENTENCES, names, quantifiers, size));
            Turn(line.c_str(), set.stopMs > 0 ? &watch : nullptr, &tally);
        }
        Print(set.name, tally);
    }
    return 0;
}

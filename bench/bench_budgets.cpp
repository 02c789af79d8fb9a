// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the fast evaluator against the plain SemVal on sentences whose
// rewriting copies much: nested distributions that flatten into wide
// junctions, a ↔ under quantifiers written out in ∧ and ∨ and then
// distributed, and one quantified part copied by distribution several times.
// Each row (tests/corpus/budget_suite.h) was found by the hunt below (HuntSentence
// of tests/support/random_corpus.h, a fixed seed) when the fast evaluation
// was far slower than the plain one. Per row and
// board size (8, 16 and 64 objects of FillSuiteBoard): the plain evaluation's
// time, the fast one's, their ratio (fast over plain: below 1 the fast one is
// faster), the time of the fast evaluator's preparation (rewriting and
// planning) alone and in full, with SemVal not tried first (see
// knobs.plainCalls), and whether SemVal, tried first, decided. Nothing
// here asserts a time.
//
// Usage: bench_budgets [--only NAME]
//        bench_budgets --hunt SEED COUNT [OBJECTS]
//   The hunt draws COUNT sentences from SEED and prints those where the fast
//   evaluation takes more than twice the plain one's time on OBJECTS objects
//   (default 12), the worst last, with what the last preparation did.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/corpus/budget_suite.h"
#include "tests/corpus/fasteval_suite.h"
#include "tests/support/random_corpus.h"
#include "core/context.h"
#include "core/evaluator.h"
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

constexpr double MEASURE_S = 0.1; // repeat a short evaluation for at least this long
constexpr int CAP_MS = 30000;     // a fast evaluation is stopped after this long

void Ignore(int, const char*) {}

int StopAtCap(int elapsedMs)
{
    return elapsedMs >= CAP_MS;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The tree of a cp949 line in the current world (its names bound), or null
// when it is no sentence.
FormulaNode* ParseSentence(const std::string& line)
{
    TokenList list;
    int count = Lex(Bench, line.c_str(), &list);
    if (count <= 0 || !BindConstants(Bench, list.tokens, count))
        return nullptr;
    FormulaNode* tree = Parse(Bench, list.tokens, count);
    if (tree != nullptr && FreeVariables(tree) != 0) {
        FreeTree(tree);
        return nullptr;
    }
    return tree;
}

int PlainEvaluation(const FormulaNode* tree)
{
    VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
    return SemVal(Bench, &assignment, tree);
}

// Seconds of one evaluation (the least of the runs in MEASURE_S, or one run
// when it is long), and its value.
int FastEvaluation(const FormulaNode* tree)
{
    return FastSemVal(Bench, tree);
}

double TimeEvaluation(int (*evaluate)(const FormulaNode*), const FormulaNode* tree, int* value, double measure)
{
    double least = 1e300;
    auto start = std::chrono::steady_clock::now();
    do {
        auto one = std::chrono::steady_clock::now();
        *value = evaluate(tree);
        least = std::min(least, Seconds(one));
    } while (*value != EVALUATION_STOPPED && Seconds(start) < measure);
    return least;
}

std::string Millis(double seconds)
{
    char text[32];
    if (seconds * 1000 < 10)
        snprintf(text, sizeof text, "%.3f", seconds * 1000);
    else
        snprintf(text, sizeof text, "%.1f", seconds * 1000);
    return text;
}

std::string PrepareText(const FastPrepareStats& s = FastLastPrepareOf(Bench))
{
    char text[200];
    snprintf(text, sizeof text, "steps %ld/%ld grown %ld (kept %ld)/%ld compared %ld/%ld widest %d made %ld tree %ld of %ld, work %.3g of %.3g%s",
             s.steps, s.stepBudget, s.growth, s.growthKept, s.growthBudget, s.compared, s.compareBudget, s.widest, s.nodesMade, s.treeNodes, s.originalNodes,
             s.rewrittenWork, s.originalWork, s.original ? " (original)" : "");
    return text;
}

int Hunt(unsigned long long seed, int count, int objects)
{
    struct Found {
        double ratio, fast, plain;
        std::string line, prepare;
    };
    std::vector<Found> found;
    Random random = {seed};
    FillSuiteBoard(objects, Bench.world);
    for (int i = 0; i < count; i++) {
        int quantifiers = 3 + (int)random.Next(3);
        int connectives = 4 + (int)random.Next(22);
        std::string line = HuntSentence(&random, quantifiers, connectives);
        FormulaNode* tree = ParseSentence(Cp949(line));
        if (tree == nullptr)
            continue;
        int plainValue, fastValue;
        double plain = TimeEvaluation(PlainEvaluation, tree, &plainValue, 0.002);
        double fast = TimeEvaluation(FastEvaluation, tree, &fastValue, 0.002);
        FreeTree(tree);
        if (fastValue != EVALUATION_STOPPED && fastValue != plainValue)
            printf("DISAGREE %d: %s\n", i, line.c_str());
        if (fast > 2 * plain && fast > 1e-4)
            found.push_back({fast / plain, fast, plain, std::to_string(i) + ": " + line, PrepareText()});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.ratio < b.ratio; });
    for (const Found& f : found)
        printf("%8.1f fast %s plain %s  %s\n    %s\n", f.ratio, Millis(f.fast).c_str(), Millis(f.plain).c_str(),
               f.line.c_str(), f.prepare.c_str());
    printf("%zu of %d sentences slower than twice the plain evaluation on %d objects\n", found.size(), count,
           objects);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SetReportSink(Ignore);
    Bench.watch = EvaluationWatch{StopAtCap, nullptr};
    const char* only = nullptr;
    if (argc >= 4 && strcmp(argv[1], "--hunt") == 0)
        return Hunt(strtoull(argv[2], nullptr, 10), atoi(argv[3]), argc >= 5 ? atoi(argv[4]) : 12);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            fprintf(stderr, "usage: bench_budgets [--only NAME] | --hunt SEED COUNT [OBJECTS]\n");
            return 2;
        }
    }
    printf("Plain SemVal and FastSemVal per board size: ms of one evaluation, fast/plain, the fast\n"
           "evaluator's preparation (rewriting and planning) alone and in full, with SemVal not tried\n"
           "first, and what decided: SemVal tried first, or the fast evaluation (after SemVal was tried).\n\n");
    printf("%-22s %6s %12s %12s %8s %12s  %s\n", "sentence", "board", "plain ms", "fast ms", "ratio", "prepare ms",
           "decided by");
    int disagreements = 0, overTwice = 0;
    double worst = 0;
    for (const BudgetSentence& s : BUDGET_SUITE) {
        if (only != nullptr && strcmp(only, s.name) != 0)
            continue;
        for (int objects : {8, 16, 64}) {
            FillSuiteBoard(objects, Bench.world);
            FormulaNode* tree = ParseSentence(Cp949(s.line));
            if (tree == nullptr) {
                printf("%-22s not a sentence\n", s.name);
                disagreements++;
                break;
            }
            int plainValue, fastValue;
            double plain = TimeEvaluation(PlainEvaluation, tree, &plainValue, MEASURE_S);
            double fast = TimeEvaluation(FastEvaluation, tree, &fastValue, MEASURE_S);
            const FastPrepareStats chosen = FastLastPrepareOf(Bench);
            // The preparation in full, SemVal not tried first.
            FastKnobsOf(Bench).plainCalls = 0;
            int fullValue;
            TimeEvaluation(FastEvaluation, tree, &fullValue, 0.02);
            FastKnobsOf(Bench).plainCalls = FAST_EVAL_PLAIN_CALLS;
            const double prepare = FastLastPrepareOf(Bench).prepareMs / 1000;
            const FastPrepareStats full = FastLastPrepareOf(Bench);
            FreeTree(tree);
            if (fastValue != plainValue)
                disagreements++;
            const double ratio = fast / plain;
            worst = std::max(worst, ratio);
            overTwice += ratio > 2;
            const char* path = chosen.plainDecided ? "SemVal" : chosen.plainCalls != 0 ? "fast (tried)" : "fast";
            printf("%-22s %6d %12s %12s %8.2f %12s  %s\n", s.name, objects, Millis(plain).c_str(),
                   fastValue == EVALUATION_STOPPED ? "stopped" : Millis(fast).c_str(), ratio,
                   Millis(prepare).c_str(), path);
            fflush(stdout);
            if (objects == 64)
                printf("    %s\n", PrepareText(full).c_str());
        }
    }
    printf("\nplain and fast disagree on %d rows; %d rows take the fast evaluation over twice the plain one's "
           "time (the worst: %.2f times).\n",
           disagreements, overTwice, worst);
    return disagreements != 0;
}

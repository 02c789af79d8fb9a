// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the evaluation game's steps against the inspection of the same
// sentence, on the sentences of fasteval_suite.h. For each sentence and each
// claim the game is played by Quillo's strategy on both sides (the student's
// moves passed on as the window passes a click), and the table
// shows: the inspection's time, the start of the game (the sentence's value),
// the longest single move of the strategy, the moves made, and the longest
// step in units of the inspection. Sentences of up to 4 nested quantifiers
// are played on a full board of 64 objects, deeper ones on the board given by
// --deep-board (24 unless told, 64 for the full board). --worst plays the
// sentences of worst_suite.h instead, --line one line given in UTF-8, both
// on the full board. Nothing here asserts a time.
//
// Usage: bench_game [--only NAME] [--deep-board N] [--max-depth D] [--worst] [--line UTF8]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/corpus/fasteval_suite.h"
#include "tests/corpus/worst_suite.h"
#include "core/context.h"
#include "core/game.h"
#include "core/inspect.h"
#include "document/user_report.h"
#include "core/world.h"
#include "tests/support/cp949.h"

// The bench's own evaluation context: its board, watch and sink.
static EvalContext Bench;

namespace {

constexpr int FULL_BOARD = 64;
constexpr double MEASURE_S = 0.2; // repeat a short inspection for at least this long

void Ignore(int, const char*) {}

// A sentence to play: its name, nesting and cp949 line.
struct Played {
    std::string name;
    int depth; // 6 for the lines of worst_suite.h and --line: the full board
    std::string line;
};

double Milliseconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The inspection of the line, repeated while short: milliseconds each.
double InspectionMs(const char* line, int* truth)
{
    InspectionResult result = {0, 0, 0};
    int runs = 0;
    auto start = std::chrono::steady_clock::now();
    do {
        InspectLine(Bench, line, &result);
        runs++;
    } while (Milliseconds(start) < MEASURE_S * 1000);
    *truth = result.isTrue;
    return Milliseconds(start) / runs;
}

struct GameFigures {
    double startMs = 0;    // StartLine
    double longestMs = 0;  // the longest move, the strategy's choice included
    int moves = 0;         // moves made, both sides
    int winnerTrue = 0;    // the side claiming "true" of the sentence won
};

// One game of Quillo's strategy against itself, in the game that the
// benchmark keeps for all its games, as the game window keeps one for all
// the games of a document (its questions' context, and the fast evaluator's
// state in it, made once).
GameFigures PlayGame(EvaluationGame& game, const char* line, int claim)
{
    GameFigures f;
    auto start = std::chrono::steady_clock::now();
    game.StartLine(line, claim);
    f.startMs = Milliseconds(start);
    while (game.Started() && !game.Over()) {
        auto move = std::chrono::steady_clock::now();
        if (game.ToMove() == GAME_QUILLO) {
            if (game.QuilloMove() != 1)
                break;
        } else {
            // The student's move, as good as the strategy's, told the game
            // as a click tells it: the game then knows no value.
            int option = game.StrategyOption();
            if (option < 0)
                break;
            game.Choose(option);
        }
        double ms = Milliseconds(move);
        if (ms > f.longestMs)
            f.longestMs = ms;
        f.moves++;
    }
    f.winnerTrue = game.Over() && (game.Winner() == GAME_STUDENT) == (claim != 0);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const char* only = nullptr;
    int deepBoard = 24;
    int maxDepth = 6;
    std::vector<Played> played;
    bool chosen = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (strcmp(argv[i], "--deep-board") == 0 && i + 1 < argc)
            deepBoard = atoi(argv[++i]);
        else if (strcmp(argv[i], "--max-depth") == 0 && i + 1 < argc)
            maxDepth = atoi(argv[++i]);
        else if (strcmp(argv[i], "--worst") == 0) {
            for (const WorstSentence& w : WORST_SUITE)
                played.push_back(Played{w.name, 6, Cp949(w.line)});
            deepBoard = FULL_BOARD;
            chosen = true;
        } else if (strcmp(argv[i], "--line") == 0 && i + 1 < argc) {
            played.push_back(Played{"line", 6, Cp949(argv[++i])});
            deepBoard = FULL_BOARD;
            chosen = true;
        } else {
            fprintf(stderr, "usage: bench_game [--only NAME] [--deep-board N] [--max-depth D] [--worst] [--line UTF8]\n");
            return 2;
        }
    }
    if (!chosen)
        for (const FastEvalSentence& e : FASTEVAL_SUITE)
            played.push_back(Played{e.name, e.depth, e.line});
    SetReportSink(Ignore);
    EvaluationGame game(Bench);
    printf("%-20s %5s %7s %5s %11s %11s %11s %6s %9s %s\n", "sentence", "depth", "objects", "truth", "inspect ms",
           "start ms", "longest ms", "moves", "step/insp", "winner");
    for (const Played& e : played) {
        if ((only != nullptr && e.name != only) || e.depth > maxDepth)
            continue;
        int objects = e.depth <= 4 ? FULL_BOARD : deepBoard;
        FillSuiteBoard(objects, Bench.world);
        int truth = 0;
        double inspect = InspectionMs(e.line.c_str(), &truth);
        for (int claim = 1; claim >= 0; claim--) {
            GameFigures f = PlayGame(game, e.line.c_str(), claim);
            double worst = f.startMs > f.longestMs ? f.startMs : f.longestMs;
            printf("%-20s %5d %7d %5d %11.3f %11.3f %11.3f %6d %9.2f %s\n", e.name.c_str(), e.depth, objects, truth, inspect,
                   f.startMs, f.longestMs, f.moves, inspect > 0 ? worst / inspect : 0.0,
                   f.winnerTrue == truth ? "right" : "WRONG");
            fflush(stdout);
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark of the fast evaluation against the plain SemVal, and against
// NLTK's first-order model checker, on the sentences of fasteval_suite.h.
// One run prints one table: per sentence its depth, its truth value, the
// plain evaluation's time, the fast evaluation's time, their ratio, the time
// of the whole inspection with the fast one, and the ratio of NLTK's time to
// the fast evaluation's. Sentences of up to 4 nested
// quantifiers are measured on a full board of 64 objects (and the whole
// inspection compared with one frame of a 60 Hz screen, 16 ms); deeper ones
// on a board of 24, where the plain evaluation still finishes, and the
// inspection on 64 objects. NLTK runs each sentence on the board of the ratio, in
// bench/nltk_fasteval.py, with a time limit. Nothing here asserts a time.
//
// Usage: bench_fasteval [--no-nltk] [--nltk-seconds N] [--only NAME]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/corpus/fasteval_suite.h"
#include "core/context.h"
#include "core/evaluator.h"
#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "document/user_report.h"
#include "core/symbols.h"
#include "core/world.h"

// The bench's own evaluation context: its board, watch and sink.
static EvalContext Bench;

namespace {

constexpr int FULL_BOARD = 64;
constexpr int PLAIN_BOARD = 24;     // where the plain evaluation of 5 and 6 quantifiers still ends
constexpr double FRAME_MS = 16.0;   // one frame of a 60 Hz screen
constexpr double MEASURE_S = 0.3;   // repeat a short inspection for at least this long

void Ignore(int, const char*) {}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The tree of a suite line in the current world (its names bound), or null.
FormulaNode* ParseSentence(const char* line)
{
    TokenList list;
    int count = Lex(Bench, line, &list);
    if (count <= 0 || !BindConstants(Bench, list.tokens, count))
        return nullptr;
    return Parse(Bench, list.tokens, count);
}

int PlainEvaluation(const FormulaNode* tree)
{
    VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
    return SemVal(Bench, &assignment, tree);
}

int FastEvaluation(const FormulaNode* tree)
{
    return FastSemVal(Bench, tree);
}

// Seconds per evaluation of the line's tree (repeated while short), and its value.
double TimeEvaluation(int (*evaluate)(const FormulaNode*), const char* line, int* value)
{
    FormulaNode* tree = ParseSentence(line);
    *value = -1;
    if (tree == nullptr)
        return 0;
    auto start = std::chrono::steady_clock::now();
    int runs = 0;
    do {
        *value = evaluate(tree);
        runs++;
    } while (Seconds(start) < MEASURE_S);
    double seconds = Seconds(start) / runs;
    FreeTree(tree);
    return seconds;
}

// Seconds per whole inspection of the line (lex, names, parse, evaluation).
double TimeInspection(const char* line, int* value)
{
    InspectionResult result;
    auto start = std::chrono::steady_clock::now();
    int runs = 0;
    do {
        *value = InspectLine(Bench, line, &result) ? result.isTrue : -1;
        runs++;
    } while (Seconds(start) < MEASURE_S);
    return Seconds(start) / runs;
}

// ---------------------------------------------------------------------------
// NLTK
// ---------------------------------------------------------------------------

// NLTK's name of each predicate, by SymbolTable index from SYM_EQUAL.
const char* const NLTK_PREDICATE[] = {
    /* ＝ */ "", /* ≠ */ "", /* 원 */ "circle", /* 사각형 */ "square", /* 삼각형 */ "triangle",
    /* 크다 */ "large", /* 중간 */ "medium", /* 작다 */ "small", /* 더크다 */ "larger",
    /* 더작다 */ "smaller", /* 왼쪽 */ "leftof", /* 오른쪽 */ "rightof", /* 앞 */ "frontof",
    /* 뒤 */ "backof", /* 가운데 */ "between",
};

std::string NltkTerm(const FormulaNode* leaf)
{
    const char* text = SymbolTable[leaf->symbol].text;
    // NLTK reads one letter (with digits) as a variable: names get a prefix.
    return SymbolTable[leaf->symbol].symbolClass == SC_CONSTANT ? std::string("n") + text : std::string(text);
}

// The sentence in NLTK's logic syntax.
std::string NltkFormula(const FormulaNode* node)
{
    const FormulaNode* a = node->firstChild;
    switch (node->symbol) {
    case SYM_EQUAL:
        return "(" + NltkTerm(a) + " = " + NltkTerm(a->nextSibling) + ")";
    case SYM_NOT_EQUAL:
        return "-(" + NltkTerm(a) + " = " + NltkTerm(a->nextSibling) + ")";
    case SYM_NOT:
        return "-" + NltkFormula(a);
    case SYM_AND:
        return "(" + NltkFormula(a) + " & " + NltkFormula(a->nextSibling) + ")";
    case SYM_OR:
        return "(" + NltkFormula(a) + " | " + NltkFormula(a->nextSibling) + ")";
    case SYM_IMPLIES:
        return "(" + NltkFormula(a) + " -> " + NltkFormula(a->nextSibling) + ")";
    case SYM_IFF:
        return "(" + NltkFormula(a) + " <-> " + NltkFormula(a->nextSibling) + ")";
    case SYM_FORALL:
        return "all " + std::string(SymbolTable[a->symbol].text) + ".(" + NltkFormula(a->firstChild) + ")";
    case SYM_EXISTS:
        return "exists " + std::string(SymbolTable[a->symbol].text) + ".(" + NltkFormula(a->firstChild) + ")";
    default: {
        std::string text = std::string(NLTK_PREDICATE[node->symbol - SYM_EQUAL]) + "(";
        for (const FormulaNode* t = a; t != nullptr; t = t->nextSibling)
            text += NltkTerm(t) + (t->nextSibling ? ", " : "");
        return text + ")";
    }
    }
}

std::string NltkSentence(const char* line)
{
    TokenList list;
    int count = Lex(Bench, line, &list);
    FormulaNode* tree = Parse(Bench, list.tokens, count);
    std::string text = tree != nullptr ? NltkFormula(tree) : "";
    FreeTree(tree);
    return text;
}

// Writes the current world for the script: "world N", then per object
// "object CELL KIND", per name "name TEXT CELL".
void WriteNltkWorld(FILE* file, int objects)
{
    fprintf(file, "world %d\n", objects);
    for (CellIndex c = 0; c < GRID_CELLS; c++)
        if (Bench.world[c].kind != KIND_EMPTY) {
            fprintf(file, "object %d %d\n", c, Bench.world[c].kind);
            if (Bench.world[c].label != LABEL_NONE)
                fprintf(file, "name n%s %d\n", LabelText(Bench.world[c].label), c);
        }
}

// NLTK's seconds per sentence name, or a negative value when it ran out of
// time (-1) or was not run (-2, after a shallower sentence ran out).
std::map<std::string, double> RunNltk(int seconds, const char* only)
{
    std::map<std::string, double> times;
    std::string dir = __FILE__;
    dir = dir.substr(0, dir.find_last_of('/'));
    std::string input = "/tmp/bench_fasteval_nltk.txt";
    FILE* file = fopen(input.c_str(), "w");
    if (file == nullptr)
        return times;
    for (int board : {FULL_BOARD, PLAIN_BOARD}) {
        FillSuiteBoard(board, Bench.world);
        WriteNltkWorld(file, board);
        for (const FastEvalSentence& s : FASTEVAL_SUITE) {
            if (only != nullptr && strcmp(only, s.name) != 0)
                continue;
            if ((board == FULL_BOARD) == (s.depth <= 4))
                fprintf(file, "sentence %s %d %s\n", s.name, s.depth, NltkSentence(s.line).c_str());
        }
    }
    fclose(file);
    std::string command = "/usr/bin/python3 " + dir + "/nltk_fasteval.py " + input + " " + std::to_string(seconds);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return times;
    char name[64];
    double time;
    int value;
    char line[256];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        if (sscanf(line, "%63s %lf %d", name, &time, &value) == 3)
            times[name] = time;
        else
            fputs(line, stderr);
    }
    pclose(pipe);
    return times;
}

std::string Millis(double seconds)
{
    char text[32];
    if (seconds < 0)
        snprintf(text, sizeof text, "-");
    else if (seconds * 1000 < 10)
        snprintf(text, sizeof text, "%.3f", seconds * 1000);
    else
        snprintf(text, sizeof text, "%.1f", seconds * 1000);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    int useNltk = 1, nltkSeconds = 60;
    const char* only = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--no-nltk") == 0)
            useNltk = 0;
        else if (strcmp(argv[i], "--nltk-seconds") == 0 && i + 1 < argc)
            nltkSeconds = atoi(argv[++i]);
        else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else {
            fprintf(stderr, "usage: bench_fasteval [--no-nltk] [--nltk-seconds N] [--only NAME]\n");
            return 2;
        }
    }
    SetReportSink(Ignore);
    std::map<std::string, double> nltk;
    if (useNltk)
        nltk = RunNltk(nltkSeconds, only);

    printf("Evaluation times (plain SemVal, FastSemVal) on the board given, their ratio, the whole\n"
           "inspection (InspectLine) on %d objects, and NLTK's time over the fast evaluation's.\n\n",
           FULL_BOARD);
    printf("%-20s %5s %5s %6s %12s %12s %10s %13s %10s\n", "sentence", "depth", "true", "board", "plain ms",
           "fast ms", "ratio", "inspect@64 ms", "NLTK ratio");
    int disagreements = 0, overFrame = 0, belowHundred = 0;
    double worstRatio = 1e300;
    for (const FastEvalSentence& s : FASTEVAL_SUITE) {
        if (only != nullptr && strcmp(only, s.name) != 0)
            continue;
        int board = s.depth <= 4 ? FULL_BOARD : PLAIN_BOARD;
        int plainValue, fastValue, fullValue;
        FillSuiteBoard(FULL_BOARD, Bench.world);
        double full = TimeInspection(s.line, &fullValue);
        FillSuiteBoard(board, Bench.world);
        double plain = TimeEvaluation(PlainEvaluation, s.line, &plainValue);
        double fast = TimeEvaluation(FastEvaluation, s.line, &fastValue);
        if (plainValue != fastValue)
            disagreements++;
        if (s.depth <= 4 && full * 1000 > FRAME_MS)
            overFrame++;
        double ratio = plain / fast;
        if (s.depth >= 5) {
            worstRatio = std::min(worstRatio, ratio);
            if (ratio < 100)
                belowHundred++;
        }
        std::string nltkText = "-";
        auto found = nltk.find(s.name);
        if (found != nltk.end()) {
            char text[32];
            if (found->second >= 0)
                snprintf(text, sizeof text, "%.0f", found->second / fast);
            else if (found->second == -1)
                snprintf(text, sizeof text, ">%d s", nltkSeconds);
            else
                snprintf(text, sizeof text, "not run");
            nltkText = text;
        }
        printf("%-20s %5d %5d %6d %12s %12s %10.0f %13s %10s\n", s.name, s.depth, fastValue, board,
               Millis(plain).c_str(), Millis(fast).c_str(), ratio, Millis(full).c_str(), nltkText.c_str());
        fflush(stdout);
    }
    printf("\nplain and fast disagree on %d sentences; %d sentences of up to 4 quantifiers take over %.0f ms "
           "on %d objects;\n%d sentences of 5 or 6 quantifiers are less than 100 times faster (the least ratio: %.0f).\n",
           disagreements, overFrame, FRAME_MS, FULL_BOARD, belowHundred, worstRatio);
    return disagreements != 0;
}

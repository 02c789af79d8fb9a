// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is agreement: the fast evaluation that the
// inspection uses must give exactly the truth value of the plain SemVal, on
// the measured suite, on the example document, on a table of awkward cases
// and on many seeded random sentences and worlds; and a watch must be able to
// stop a long inspection, which then reports that it was stopped and changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/context.h"
#include "core/evaluator.h"
#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "core/symbols.h"
#include "corpus/awkward_sentences.h"
#include "corpus/fasteval_suite.h"
#include "corpus/worst_suite.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "support/cp949.h"
#include "support/fake_clock.h"
#include "support/fast_eval_knobs.h"
#include "support/long_sentence.h"
#include "support/random_corpus.h"
#include "support/report_recorder.h"
#include "tests/support/test_context.h"

namespace {

// Every sentence of these tests is evaluated fast: SemVal, which FastSemVal
// may try first on a sentence whose rewriting runs long, would otherwise
// decide many of the random ones, and the fast evaluation would go
// unchecked on them. The test that checks that choice turns it on.
class FastPathOnly : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Each test's context is made when it starts, after this.
        test_context::EachFreshContext() = [](EvalContext& ctx) { FastKnobsOf(ctx).plainCalls = 0; };
    }
};
const ::testing::Environment* const FAST_PATH_ONLY = ::testing::AddGlobalTestEnvironment(new FastPathOnly);

const char STOPPED_MESSAGE[] = "\xC1\xB6\xBB\xE7\xB8\xA6 \xC1\xDF\xB4\xDC\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사를 중단했습니다. */;

// Both evaluations of one cp949 line in the current world.
struct BothValues {
    int sentence; // the line was inspected and is a sentence
    int plain;    // SemVal
    int fast;     // FastSemVal
};

BothValues EvaluateBoth(const std::string& line)
{
    BothValues both = {0, -2, -2};
    TokenList list;
    int count = Lex(TestContext(), line.c_str(), &list);
    if (count <= 0 || !BindConstants(TestContext(), list.tokens, count))
        return both;
    FormulaNode* tree = Parse(TestContext(), list.tokens, count);
    if (tree != nullptr && FreeVariables(tree) == 0) {
        both.sentence = 1;
        VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
        both.plain = SemVal(TestContext(), &assignment, tree);
        both.fast = FastSemVal(TestContext(), tree);
    }
    FreeTree(tree);
    return both;
}

// The world as a readable list, for failure messages.
std::string DescribeWorld()
{
    std::string text;
    for (CellIndex c = 0; c < GRID_CELLS; c++)
        if (TestContext().world[c].kind != KIND_EMPTY)
            text += " (" + std::to_string(CellColumn(c)) + "," + std::to_string(CellRow(c)) + ")k" +
                    std::to_string(TestContext().world[c].kind) + "L" + std::to_string(TestContext().world[c].label);
    return text;
}

// The board size on which the plain evaluation of a suite sentence of this
// depth stays cheap enough for a test run under the sanitizers.
int TestBoardFor(int depth)
{
    static const int OBJECTS[7] = {64, 64, 64, 64, 16, 9, 7}; // by depth 0..6
    return OBJECTS[depth];
}

TEST(FastEval, TheSuiteCoversEveryPredicateAndConnective)
{
    ReportRecorder recorder;
    FillSuiteBoard(GRID_CELLS, TestContext().world);
    std::vector<int> seen(SYMBOL_COUNT, 0);
    std::vector<int> depths(7, 0);
    for (const FastEvalSentence& s : FASTEVAL_SUITE) {
        TokenList list;
        int count = Lex(TestContext(), s.line, &list);
        ASSERT_GT(count, 0) << s.name;
        for (int i = 0; i < count; i++)
            seen[list.tokens[i]] = 1;
        // The declared depth is the number of quantifiers before the body.
        int quantifiers = 0;
        while (quantifiers < count && SymbolTable[list.tokens[2 * quantifiers]].symbolClass == SC_QUANTIFIER)
            quantifiers++;
        EXPECT_EQ(quantifiers, s.depth) << s.name;
        ASSERT_GE(s.depth, 1);
        ASSERT_LE(s.depth, 6);
        depths[s.depth]++;
        InspectionResult result = {-1, -1, -1};
        ASSERT_EQ(InspectLine(TestContext(), s.line, &result), 1) << s.name;
        EXPECT_EQ(result.sentence, 1) << s.name;
    }
    for (int symbol = SYM_EQUAL; symbol <= SYM_EXISTS; symbol++)
        EXPECT_TRUE(seen[symbol]) << SymbolTable[symbol].text;
    for (int depth = 1; depth <= 6; depth++)
        EXPECT_GE(depths[depth], 3) << depth;
    EXPECT_GE(FASTEVAL_SUITE_SIZE, 30);
    EXPECT_TRUE(recorder.reports().empty());
}

// Every suite sentence on boards of several sizes, the largest that the plain
// evaluation allows; the suite must hold true and false sentences.
TEST(FastEval, TheSuiteAgreesWithThePlainEvaluation)
{
    ReportRecorder recorder;
    int trueOnes = 0, falseOnes = 0;
    for (const FastEvalSentence& s : FASTEVAL_SUITE) {
        for (int objects : {5, 6, TestBoardFor(s.depth)}) {
            FillSuiteBoard(objects, TestContext().world);
            BothValues both = EvaluateBoth(s.line);
            ASSERT_EQ(both.sentence, 1) << s.name;
            EXPECT_EQ(both.fast, both.plain) << s.name << " on " << objects << " objects";
            (both.plain ? trueOnes : falseOnes)++;
        }
    }
    EXPECT_GT(trueOnes, 20);
    EXPECT_GT(falseOnes, 20);
    EXPECT_TRUE(recorder.reports().empty());
}

// The example document, line by line in its own world: the whole inspection
// (answers and reports) is what the plain evaluation gives.
TEST(FastEval, TheExampleDocumentAgreesWithThePlainEvaluation)
{
    ReportRecorder recorder;
    ASSERT_EQ(LoadSemFile(TestContext().world, QUILLO_EXAMPLES_DIR "/first-lesson.sem"), 1);
    ASSERT_EQ(LastSemLoadOutcome(), SEM_LOADED);
    int sentences = 0;
    for (int i = 0; i < FormulaLines.count; i++) {
        std::string line = FormulaLines.lines[i];
        recorder.clear();
        BothValues both = EvaluateBoth(line);
        std::vector<RecordedReport> plainReports = recorder.reports();
        recorder.clear();
        InspectionResult result = {-1, -1, -1};
        int inspected = InspectLine(TestContext(), line.c_str(), &result);
        ASSERT_EQ(recorder.reports().size(), plainReports.size()) << Utf8(line);
        if (both.sentence) {
            sentences++;
            EXPECT_EQ(both.fast, both.plain) << Utf8(line);
            EXPECT_EQ(inspected, 1) << Utf8(line);
            EXPECT_EQ(result.isTrue, both.plain) << Utf8(line);
        }
    }
    EXPECT_GE(sentences, 20);
}

struct CaseRow {
    const char* world; // the objects, as PlaceWorld reads them
    const char* line;  // readable
    int isTrue;
};

// A world from a short text: for each object "kind column row [name]" with
// names a..e, objects separated by ';'.
void PlaceWorld(const char* text)
{
    ClearGrid(TestContext().world);
    int kind, column, row, used;
    char name;
    const char* p = text;
    while (sscanf(p, " %d %d %d%n", &kind, &column, &row, &used) == 3) {
        p += used;
        CellIndex c = MakeCellIndex(column, row);
        TestContext().world[c].kind = kind;
        if (sscanf(p, " %c%n", &name, &used) == 1 && name >= 'a' && name <= 'e') {
            TestContext().world[c].label = (int16_t)(name - 'a' + 1);
            p += used;
        }
        while (*p == ' ' || *p == ';')
            p++;
    }
}

// Cases where a rewriting could go wrong: variables bound again, quantifiers
// over variables their body never mentions, an argument repeated, sentences
// without quantifiers, one object, an empty world, ↔ under negation.
TEST(FastEval, AwkwardSentencesAgreeWithThePlainEvaluation)
{
    ReportRecorder recorder;
    for (const AwkwardSentence& r : AWKWARD_SENTENCES) {
        PlaceWorld(r.world);
        BothValues both = EvaluateBoth(Cp949(r.line));
        ASSERT_EQ(both.sentence, 1) << r.line;
        EXPECT_EQ(both.plain, r.isTrue) << r.line << " in " << r.world;
        EXPECT_EQ(both.fast, both.plain) << r.line << " in " << r.world;
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// Formulas that differ only in the names of their bound variables and the
// order of operands are one formula: A ↔ A holds, A ∧ ∼A fails, at once. The
// rows beside them differ in one thing that matters (a bound variable for a
// free one, the order of a predicate's arguments, a quantifier, a middle of
// 가운데 for an end, a variable that another binder captures): the
// evaluations must still agree there.
TEST(FastEval, FormulasAlikeButForBoundNamesAreOneFormula)
{
    struct Row {
        const char* line;
        int alike; // decided before any object is tried
    };
    const Row rows[] = {
        {"∀x∀y (∃z (왼쪽(x, z) ∧ 앞(z, y)) ↔ ∃u (뒤(y, u) ∧ 오른쪽(u, x)))", 1},
        {"∀x∀y (∃z∀w (가운데(x, z, w) ∨ z ＝ y) ↔ ∃u∀v (u ＝ y ∨ 가운데(v, u, x)))", 1},
        {"∃x∃y ∼(∀z (더크다(z, x) → 앞(y, z)) ↔ ∀u (∼앞(y, u) → ∼더작다(x, u)))", 1},
        {"∃x∃y ∼(∀z (더크다(z, x) → 앞(y, z)) ↔ ∀u (∼앞(y, u) → 더작다(x, u)))", 0},
        {"∀x (∃y∃z (가운데(x, y, z) ∧ 원(z)) ∨ ∀u∀v (∼가운데(v, u, x) ∨ ∼원(u)))", 0},
        {"∀x (∃y∃z (가운데(x, y, z) ∧ 원(z)) ∨ ∀z∀y (∼가운데(z, y, x) ∨ ∼원(z)))", 1},
        {"∃x (∃y (왼쪽(x, y) ∧ 크다(y)) ∧ ∀z (∼왼쪽(x, z) ∨ ∼크다(z)))", 1},
        {"∀x∀y (∃z (왼쪽(x, z) ∧ 앞(z, y)) ↔ ∃u (앞(u, y) ∧ 왼쪽(x, u)))", 1},
        {"∀x∀y (∃z (왼쪽(x, z) ∧ 앞(z, y)) ↔ ∃u (앞(u, y) ∧ 왼쪽(u, x)))", 0},
        {"∀x∀y (∃z (왼쪽(x, z) ∧ 앞(z, y)) ↔ ∃u (앞(u, x) ∧ 왼쪽(y, u)))", 0},
        {"∀x∀y (∃z (왼쪽(x, z) ∧ 앞(z, y)) ↔ ∀u (앞(u, y) ∧ 왼쪽(x, u)))", 0},
        {"∀x∀y (∃z (왼쪽(x, z) ∧ 앞(z, y)) ↔ ∃u (앞(y, y) ∨ 왼쪽(x, u)))", 0},
        {"∀x∀y (∃z (왼쪽(x, z) ∧ 앞(z, y)) ↔ ∃y (앞(y, y) ∧ 왼쪽(x, y)))", 0},
        {"∀x∀y (∃z∃w (가운데(x, z, w) ∧ 원(y)) ↔ ∃u∃v (가운데(u, x, v) ∧ 원(y)))", 0},
        {"∀x∀y (∃z∃w (가운데(x, z, w) ∧ 원(w)) ↔ ∃u∃v (가운데(x, v, u) ∧ 원(u)))", 0},
        {"∀x∀y (∃z∃w (가운데(x, z, w) ∧ 원(w)) ↔ ∃u∃v (가운데(x, u, v) ∧ 원(v)))", 1},
        {"∀x∀y (∃z∃w (가운데(z, x, w) ∧ 작다(z)) ↔ ∃w∃z (가운데(z, x, w) ∧ 작다(w)))", 1},
        {"∀x∀y (∃z∃w (가운데(z, x, w) ∧ 작다(z)) ↔ ∃w∃z (가운데(z, x, w) ∧ 작다(x)))", 0},
        {"∀x (∃y (x ＝ y ∧ 앞(x, y)) ↔ ∃z (z ＝ x ∧ 앞(x, z)))", 1},
    };
    const char* worlds[] = {"1 0 0 a; 6 3 4 b; 8 7 7; 2 3 0; 5 3 7", "2 0 3 a; 5 4 3 b; 9 7 3 c; 4 4 0; 7 4 6",
                            "3 1 1; 3 2 2; 6 3 3; 9 4 4; 1 5 1; 4 1 5"};
    ReportRecorder recorder;
    for (const Row& r : rows) {
        for (const char* world : worlds) {
            PlaceWorld(world);
            const unsigned long long before = FastCountersOf(TestContext()).steps;
            BothValues both = EvaluateBoth(Cp949(r.line));
            ASSERT_EQ(both.sentence, 1) << r.line;
            EXPECT_EQ(both.fast, both.plain) << r.line << " in " << world;
            if (r.alike) {
                EXPECT_EQ(FastCountersOf(TestContext()).steps, before) << r.line << " was evaluated";
            }
        }
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// Nearly the longest line the lexer takes: 61 quantifiers in one another over
// two variables bound again and again; only the innermost ∀x decides. The
// plain evaluation tries 3^30 bodies on three objects, so it is compared on
// one object only.
TEST(FastEval, ManyNestedQuantifiersOfFewVariables)
{
    ReportRecorder recorder;
    std::string line;
    for (int i = 0; i < 61; i++)
        line += i % 2 ? "∃y" : "∀x";
    std::string text = Cp949(line + "원(x)");
    TokenList list;
    ASSERT_EQ(Lex(TestContext(), text.c_str(), &list), 126);
    PlaceWorld("2 3 3");
    BothValues both = EvaluateBoth(text);
    ASSERT_EQ(both.sentence, 1);
    EXPECT_EQ(both.plain, 1);
    EXPECT_EQ(both.fast, 1);
    const struct { const char* world; int isTrue; } rows[] = {
        {"1 0 0; 2 3 3; 3 5 1", 1},
        {"1 0 0; 2 3 3; 4 5 1", 0},
    };
    for (const auto& r : rows) {
        PlaceWorld(r.world);
        InspectionResult result;
        ASSERT_EQ(InspectLine(TestContext(), text.c_str(), &result), 1);
        EXPECT_EQ(result.isTrue, r.isTrue) << r.world;
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// ---------------------------------------------------------------------------
// Seeded random sentences and worlds
// ---------------------------------------------------------------------------

// The sentences of these tests: every connective, quantifier and predicate,
// an identity written either way, a name one term in five; boards of named
// objects (labels a.. the first eight) and a few labels left on empty cells.
const SentenceShape SENTENCES;
const BoardShape BOARDS = {.strayLabels = 3};

// The names of the world's objects that a sentence may use.
using Names = std::vector<std::string>;

// A random world of `objects` objects on distinct cells; some bear names.
Names RandomWorld(Random* random, int objects) { return RandomBoard(random, BOARDS, objects, TestContext().world.cells); }

// The tests' scope for the knobs puts every one back, also when the scope
// is left early; nothing before it left a knob changed.
TEST(FastEvalKnobs, AScopePutsEveryKnobBack)
{
    auto same = [](const FastEvalKnobs& a, const FastEvalKnobs& b) {
        return a.rewrites == b.rewrites && a.threads == b.threads && a.searchAlone == b.searchAlone &&
               a.attemptSteps == b.attemptSteps && a.compareAfter == b.compareAfter;
    };
    EXPECT_TRUE(same(FastKnobsOf(TestContext()), PRODUCT_KNOBS));
    auto setAll = [] {
        FastKnobScope knobs;
        knobs.knobs = FastEvalKnobs{REWRITE_SEARCH, 3, 1, 1, 0, 0};
        return FastKnobsOf(TestContext()).threads; // leaves the scope with every knob changed
    };
    EXPECT_EQ(setAll(), 3);
    EXPECT_TRUE(same(FastKnobsOf(TestContext()), PRODUCT_KNOBS));
}

// Two runs: many short sentences of up to 5 nested quantifiers on worlds of
// up to 40 objects, and long ones (up to a full line) of up to 9 nested
// quantifiers on worlds of up to 3, each sized so that the plain evaluation
// stays cheap.
TEST(FastEval, RandomSentencesAndWorldsAgreeWithThePlainEvaluation)
{
    struct Run {
        int pairs;
        int fewestQuantifiers, mostQuantifiers;
        int fewestConnectives, mostConnectives;
        int minimumCompared; // lines longer than MAX_TOKENS are skipped
        int longestAtLeast;  // tokens in the longest line compared
    };
    const Run runs[] = {
        /* pairs  quantifiers  connectives  compared  longest */
        {12000,   1, 5,        1, 7,        10000,    40},
        {600,     6, 9,        8, 30,       300,      110},
    };
    // Objects at most, by quantifiers: objects^quantifiers stays small.
    static const int MAX_OBJECTS[10] = {0, 40, 24, 12, 7, 5, 3, 3, 2, 2};
    ReportRecorder recorder;
    Random random = {20261222};
    for (const Run& run : runs) {
        int compared = 0, trueOnes = 0, longest = 0;
        for (int pair = 0; pair < run.pairs; pair++) {
            int quantifiers = run.fewestQuantifiers +
                              (int)random.Next((unsigned)(run.mostQuantifiers - run.fewestQuantifiers + 1));
            int objects = (int)random.Next((unsigned)MAX_OBJECTS[quantifiers] + 1);
            Names names = RandomWorld(&random, objects);
            std::vector<int> bound;
            int size = run.fewestConnectives +
                       (int)random.Next((unsigned)(run.mostConnectives - run.fewestConnectives + 1));
            std::string line;
            RandomFormula(&random, SENTENCES, names, bound, quantifiers, &size, &line);
            std::string text = Cp949(line);
            TokenList list;
            if (Lex(TestContext(), text.c_str(), &list) <= 0) {
                recorder.clear(); // longer than a line may be: refused with a message
                continue;
            }
            BothValues both = EvaluateBoth(text);
            ASSERT_EQ(both.sentence, 1) << line;
            ASSERT_EQ(both.fast, both.plain) << "pair " << pair << ": " << line << " in" << DescribeWorld();
            compared++;
            trueOnes += both.plain;
            longest = std::max(longest, list.count);
        }
        EXPECT_GE(compared, run.minimumCompared);
        EXPECT_GE(longest, run.longestAtLeast);
        EXPECT_GT(trueOnes, compared / 5);
        EXPECT_LT(trueOnes, compared * 4 / 5);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// Sentences whose inner quantified part ignores one of the variables bound
// around it, so that it is remembered and then asked again for other objects
// of the outer variables; each on many random worlds.
TEST(FastEval, RememberedSubformulasAgreeWithThePlainEvaluation)
{
    const char* const lines[] = {
        "∀x∀y∀z (가운데(x, z, y) → ∃u (가운데(x, u, y) ∧ 앞(u, x)))",
        "∀x∀y∀z ((왼쪽(x, z) ∧ 뒤(z, y)) → ∃u (더크다(u, x) ∧ 앞(u, y)))",
        "∀x∀z∃w ((왼쪽(z, w) ∨ z ＝ w) ↔ ∃u (앞(u, x) ∧ 더크다(u, w)))",
        "∃x∃z∀w ((뒤(z, w) ∨ 삼각형(w)) → ∀u (왼쪽(u, x) ∨ 더작다(u, w)))",
    };
    ReportRecorder recorder;
    Random random = {77};
    int trueOnes = 0, falseOnes = 0;
    for (const char* line : lines) {
        std::string text = Cp949(line);
        for (int world = 0; world < 150; world++) {
            RandomWorld(&random, 4 + (int)random.Next(9));
            BothValues both = EvaluateBoth(text);
            ASSERT_EQ(both.sentence, 1) << line;
            ASSERT_EQ(both.fast, both.plain) << line << " in" << DescribeWorld();
            (both.plain ? trueOnes : falseOnes)++;
        }
    }
    EXPECT_GT(trueOnes, 50);
    EXPECT_GT(falseOnes, 50);
    EXPECT_TRUE(recorder.reports().empty());
}

// ---------------------------------------------------------------------------
// The sentences of the worst-case bench, and each rewriting alone
// ---------------------------------------------------------------------------

// The deepest nesting of quantifiers in the tree.
int NestedQuantifiers(const FormulaNode* node)
{
    int deepest = 0;
    for (const FormulaNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        deepest = std::max(deepest, NestedQuantifiers(child));
    return deepest + (SymbolTable[node->symbol].symbolClass == SC_QUANTIFIER ? 1 : 0);
}

// The most objects on which the plain evaluation of a line stays cheap: n
// with n^depth at most about 20000.
int PlainBoardFor(const std::string& text)
{
    TokenList list;
    int count = Lex(TestContext(), text.c_str(), &list);
    FormulaNode* tree = count > 0 ? Parse(TestContext(), list.tokens, count) : nullptr;
    int depth = tree != nullptr ? NestedQuantifiers(tree) : 1;
    FreeTree(tree);
    int objects = 1;
    for (double cost = 1; objects < GRID_CELLS; objects++) {
        cost = 1;
        for (int i = 0; i < depth; i++)
            cost *= objects + 1;
        if (cost > 20000)
            break;
    }
    return objects;
}

// A random world of `objects` objects (at least 3) whose first three bear the
// names a, b and c, which the bench's sentences use.
void NamedRandomWorld(Random* random, int objects)
{
    ClearGrid(TestContext().world);
    for (int placed = 0; placed < objects;) {
        CellIndex c = (CellIndex)random->Next(GRID_CELLS);
        if (TestContext().world[c].kind != KIND_EMPTY)
            continue;
        TestContext().world[c].kind = 1 + (int)random->Next(KIND_MAX);
        if (placed < 3)
            TestContext().world[c].label = (int16_t)(placed + 1);
        placed++;
    }
}

// Every sentence of the bench of the worst cases, with every rewriting and
// with each one alone, on boards as large as the plain evaluation allows:
// the suite's own board and random ones.
TEST(FastEval, TheWorstCasesAgreeWithThePlainEvaluation)
{
    ReportRecorder recorder;
    const unsigned choices[] = {REWRITE_ALL, 0, REWRITE_ABSORB, REWRITE_IDENTITY, REWRITE_ONE_POINT,
                                REWRITE_DISTRIBUTE, REWRITE_SEARCH};
    Random random = {2112};
    int trueOnes = 0, falseOnes = 0;
    for (const WorstSentence& s : WORST_SUITE) {
        std::string text = Cp949(s.line);
        int most = PlainBoardFor(text);
        for (int world = 0; world < 4; world++) {
            if (world < 2)
                FillSuiteBoard(world == 0 ? 5 : most, TestContext().world);
            else
                NamedRandomWorld(&random, 3 + (int)random.Next((unsigned)most - 2));
            VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
            TokenList list;
            int count = Lex(TestContext(), text.c_str(), &list);
            ASSERT_GT(count, 0) << s.name;
            ASSERT_EQ(BindConstants(TestContext(), list.tokens, count), 1) << s.name;
            FormulaNode* tree = Parse(TestContext(), list.tokens, count);
            ASSERT_NE(tree, nullptr) << s.name;
            int plain = SemVal(TestContext(), &assignment, tree);
            {
                FastKnobScope knobs;
                for (unsigned rewrites : choices) {
                    knobs->rewrites = rewrites;
                    EXPECT_EQ(FastSemVal(TestContext(), tree), plain)
                        << s.name << " with rewritings " << rewrites << " in" << DescribeWorld();
                }
            }
            FreeTree(tree);
            (plain ? trueOnes : falseOnes)++;
        }
    }
    EXPECT_GT(trueOnes, 30);
    EXPECT_GT(falseOnes, 30);
    EXPECT_TRUE(recorder.reports().empty());
}

// A random sentence of the shapes that the rewritings look for: up to six
// quantifiers in front (often all of one kind), then ∧ and ∨ nested with
// some → and ↔, identities between variables and names among the atoms,
// and variables bound again inside their own scope.
std::string RandomShapedSentence(Random* random, const Names& names)
{
    static const char* const VARIABLES[6] = {"x", "y", "z", "u", "v", "w"};
    static const char* const PREDICATES[13] = {"원", "사각형", "크다", "작다", "더크다", "더작다", "왼쪽",
                                               "오른쪽", "앞", "뒤", "가운데", "삼각형", "중간"};
    static const int ARITY[13] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 1, 1};
    std::string line;
    std::vector<int> bound;
    int front = 3 + (int)random->Next(4);
    int oneKind = random->Next(2);
    int kind = random->Next(2);
    for (int i = 0; i < front; i++) {
        line += (oneKind ? kind : random->Next(2)) ? "∀" : "∃";
        line += VARIABLES[i];
        bound.push_back(i);
    }
    line += " ";
    auto term = [&]() -> std::string {
        if (!names.empty() && random->Next(6) == 0)
            return names[random->Next((unsigned)names.size())];
        return VARIABLES[bound[random->Next((unsigned)bound.size())]];
    };
    std::function<void(int)> formula = [&](int budget) {
        unsigned choice = random->Next(20);
        if (budget <= 0 || choice < 5) {
            if (random->Next(2)) {
                line += term() + (random->Next(2) ? " ＝ " : " ≠ ") + term();
            } else {
                int p = (int)random->Next(13);
                line += PREDICATES[p];
                line += "(";
                for (int i = 0; i < ARITY[p]; i++)
                    line += (i ? ", " : "") + term();
                line += ")";
            }
        } else if (choice < 7) {
            line += "∼";
            formula(budget - 1);
        } else if (choice < 9) {
            int v = bound[random->Next((unsigned)bound.size())]; // bound again
            line += random->Next(2) ? "∀" : "∃";
            line += VARIABLES[v];
            line += " ";
            formula(budget - 1);
        } else {
            static const char* const CONNECTIVES[6] = {" ∧ ", " ∨ ", " ∧ ", " ∨ ", " → ", " ↔ "};
            line += "(";
            formula(budget / 2);
            line += CONNECTIVES[random->Next(6)];
            formula(budget - 1 - budget / 2);
            line += ")";
        }
    };
    formula(6 + (int)random->Next(10));
    return line;
}

// Seeded random sentences of those shapes on small random worlds, with each
// rewriting alone and with all of them, against the plain evaluation; the
// search also shared out among threads from its first node.
TEST(FastEval, EachRewritingAloneAgreesWithThePlainEvaluation)
{
    struct Choice {
        unsigned rewrites;
        unsigned long long searchAlone; // knobs.searchAlone
        int threads;                    // knobs.threads
    };
    const unsigned long long ALONE = PRODUCT_KNOBS.searchAlone; // the program's own
    const Choice choices[] = {
        {REWRITE_ABSORB, ALONE, 0},     {REWRITE_IDENTITY, ALONE, 0}, {REWRITE_ONE_POINT, ALONE, 0},
        {REWRITE_DISTRIBUTE, ALONE, 0}, {REWRITE_SEARCH, ALONE, 0},   {REWRITE_ALL, ALONE, 0},
        {REWRITE_ALL, 1, 1},            {REWRITE_ALL, 1, 3},          {REWRITE_SEARCH, 1, 8},
    };
    ReportRecorder recorder;
    for (const Choice& choice : choices) {
        Random random = {4242};
        int compared = 0, trueOnes = 0;
        for (int pair = 0; pair < 700; pair++) {
            int objects = 1 + (int)random.Next(4);
            Names names = RandomWorld(&random, objects);
            std::string line = RandomShapedSentence(&random, names);
            std::string text = Cp949(line);
            TokenList list;
            if (Lex(TestContext(), text.c_str(), &list) <= 0) {
                recorder.clear(); // longer than a line: refused with a message
                continue;
            }
            FastKnobScope knobs;
            knobs->rewrites = choice.rewrites;
            knobs->searchAlone = choice.searchAlone;
            knobs->threads = choice.threads;
            BothValues both = EvaluateBoth(text);
            knobs.Restore();
            ASSERT_EQ(both.sentence, 1) << line;
            ASSERT_EQ(both.fast, both.plain) << "rewritings " << choice.rewrites << ", threads " << choice.threads
                                             << ", pair " << pair << ": " << line << " in" << DescribeWorld();
            compared++;
            trueOnes += both.plain;
        }
        EXPECT_GE(compared, 600);
        EXPECT_GT(trueOnes, compared / 5);
        EXPECT_LT(trueOnes, compared * 4 / 5);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// A random block of six quantifiers of one kind over atoms that tie its
// variables to each other, the shape that is searched: mostly 가운데 of
// three different variables, with two-place atoms and identities among
// them, some joined the other way.
std::string RandomTiedBlock(Random* random)
{
    static const char* const VARIABLES[6] = {"x", "y", "z", "u", "v", "w"};
    static const char* const BINARY[6] = {"왼쪽", "앞", "더크다", "뒤", "오른쪽", "더작다"};
    int all = random->Next(2);
    std::string line;
    for (int i = 0; i < 6; i++)
        line += std::string(all ? "∀" : "∃") + VARIABLES[i];
    const char* join = all ? " ∨ " : " ∧ ";
    const char* other = all ? " ∧ " : " ∨ ";
    auto atom = [&]() -> std::string {
        std::string text = random->Next(3) == 0 ? "∼" : "";
        int a = (int)random->Next(6), b = (a + 1 + (int)random->Next(5)) % 6;
        int c = (b + 1 + (int)random->Next(4)) % 6;
        if (c == a)
            c = (c + 1) % 6 == b ? (c + 2) % 6 : (c + 1) % 6;
        unsigned kind = random->Next(10);
        if (kind == 0)
            return text + "(" + VARIABLES[a] + " ＝ " + VARIABLES[b] + ")";
        if (kind == 1)
            return text + BINARY[random->Next(6)] + "(" + VARIABLES[a] + ", " + VARIABLES[b] + ")";
        return text + "가운데(" + VARIABLES[a] + ", " + VARIABLES[b] + ", " + VARIABLES[c] + ")";
    };
    std::string body = atom();
    int parts = 8 + (int)random->Next(2);
    for (int i = 1; i < parts; i++)
        body = "(" + body + (random->Next(8) == 0 ? other : join) + atom() + ")";
    return line + " " + body;
}

// Random tied blocks on small random worlds against the plain evaluation:
// searched on this thread, and shared out among one and several threads
// from the first node on; blocks that may run their loops first, with
// their loops and with the search at once.
TEST(FastEval, SearchedBlocksAgreeWithThePlainEvaluation)
{
    struct Choice {
        unsigned long long searchAlone; // knobs.searchAlone
        int threads;                    // knobs.threads
        unsigned long long attempt;     // knobs.attemptSteps: 1, a block that may loop searches at once
    };
    // The program's own values where a choice leaves a knob alone.
    const unsigned long long ALONE = PRODUCT_KNOBS.searchAlone, ATTEMPT = PRODUCT_KNOBS.attemptSteps;
    const Choice choices[] = {{ALONE, 0, ATTEMPT}, {1, 1, ATTEMPT}, {1, 4, ATTEMPT}, {ALONE, 0, 1}, {1, 3, 1}};
    ReportRecorder recorder;
    for (const Choice& choice : choices) {
        Random random = {99};
        int trueOnes = 0;
        const FastEvalCounters before = FastCountersOf(TestContext());
        unsigned long long searches = before.searches, shared = before.sharedSearches;
        for (int pair = 0; pair < 1500; pair++) {
            RandomWorld(&random, 2 + (int)random.Next(3));
            std::string line = RandomTiedBlock(&random);
            TokenList list;
            if (Lex(TestContext(), Cp949(line).c_str(), &list) <= 0) {
                recorder.clear(); // longer than a line: refused with a message
                continue;
            }
            FastKnobScope knobs;
            knobs->searchAlone = choice.searchAlone;
            knobs->threads = choice.threads;
            knobs->attemptSteps = choice.attempt;
            BothValues both = EvaluateBoth(Cp949(line));
            knobs.Restore();
            ASSERT_EQ(both.sentence, 1) << line;
            ASSERT_EQ(both.fast, both.plain) << "threads " << choice.threads << ", pair " << pair << ": " << line
                                             << " in" << DescribeWorld();
            trueOnes += both.plain;
        }
        EXPECT_GT(trueOnes, 200);
        EXPECT_LT(trueOnes, 1300);
        EXPECT_GT(FastCountersOf(TestContext()).searches - searches, 100u);
        if (choice.searchAlone == 1) {
            EXPECT_GT(FastCountersOf(TestContext()).sharedSearches - shared, 100u);
        }
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// A world of `objects` objects crowded on the 4 × 4 cells at the board's
// corner, of few kinds: many share a row, a column, a size or a line, so
// that a search finds many objects alike for some atoms and not for others.
void CrowdedWorld(Random* random, int objects)
{
    static const int KINDS[4] = {1, 5, 6, 9};
    ClearGrid(TestContext().world);
    for (int placed = 0; placed < objects;) {
        int row = (int)random->Next(4); // drawn before the column, as ever
        CellIndex c = MakeCellIndex((int)random->Next(4), row);
        if (TestContext().world[c].kind != KIND_EMPTY)
            continue;
        TestContext().world[c].kind = KINDS[random->Next(4)];
        placed++;
    }
}

// ∀x∀y∀z∀u∀v (∃w P ↔ ∃w Q), P a ∧ of atoms that tie w to the other
// variables, Q mostly P again: its atoms in another order and spelling,
// often with one of them changed or one added (sometimes one that binds a
// variable again), so that about half are true.
std::string RandomWitnessIff(Random* random)
{
    static const char* const OTHERS[5] = {"x", "y", "z", "u", "v"};
    static const char* const BINARY[6] = {"왼쪽", "앞", "더크다", "오른쪽", "뒤", "더작다"}; // converse 3 apart
    struct Atom {
        int predicate; // 0..5 BINARY, 6 가운데, 7 크다(w), 8 원(w)
        int a, b;      // variables (5: w)
        int negated;
    };
    auto make = [&](int variable) { // variable: the one it mentions, or -1 any, perhaps none
        Atom atom = {(int)random->Next(variable < 0 ? 9 : 7), variable < 0 ? (int)random->Next(5) : variable,
                     (int)random->Next(5), random->Next(5) == 0};
        if (atom.predicate < 6 && random->Next(2))
            atom.b = 5;
        else if (atom.predicate < 6)
            atom.b = atom.a, atom.a = 5;
        return atom;
    };
    auto text = [&](const Atom& atom, int respell) {
        auto name = [](int v) { return v == 5 ? std::string("w") : std::string(OTHERS[v]); };
        std::string t = atom.negated ? "∼" : "";
        if (atom.predicate < 6 && respell)
            return t + BINARY[(atom.predicate + 3) % 6] + "(" + name(atom.b) + ", " + name(atom.a) + ")";
        if (atom.predicate < 6)
            return t + BINARY[atom.predicate] + "(" + name(atom.a) + ", " + name(atom.b) + ")";
        if (atom.predicate == 6) {
            int other = atom.b == atom.a ? (atom.a + 1) % 5 : atom.b;
            return t + "가운데(" + (respell ? name(other) + ", w, " + name(atom.a) : name(atom.a) + ", w, " + name(other)) + ")";
        }
        return t + (atom.predicate == 7 ? "크다(w)" : "원(w)");
    };
    // Every variable in P: the ↔ then mentions all six, and is searched.
    std::vector<Atom> p;
    for (int i = 0; i < 5; i++)
        p.push_back(make(i));
    std::vector<Atom> q = p;
    for (size_t i = q.size() - 1; i > 0; i--)
        std::swap(q[i], q[random->Next((unsigned)i + 1)]);
    if (random->Next(3) == 0)
        q[random->Next((unsigned)q.size())] = make(-1);
    if (random->Next(3) == 0)
        q.push_back(make(-1));
    auto join = [&](const std::vector<Atom>& atoms, int respell) {
        std::string body = text(atoms[0], respell && random->Next(2));
        for (size_t i = 1; i < atoms.size(); i++)
            body = "(" + body + " ∧ " + text(atoms[i], respell && random->Next(2)) + ")";
        return body;
    };
    std::string right = join(q, 1);
    if (random->Next(3) == 0) { // a variable bound again in Q: a check that is asked, not instantiated
        Atom again = make((int)random->Next(5));
        right = "(" + right + " ∧ ∃" + OTHERS[again.a == 5 ? again.b : again.a] + " " + text(again, 0) + ")";
    }
    return "∀x∀y∀z∀u∀v (∃w " + join(p, 0) + " ↔ ∃w " + right + ")";
}

// Searches that try one object of each set of objects alike for the atoms,
// that prune with the instances of a check and that decide by the block
// without its checks, on crowded worlds, against the plain evaluation: tied
// blocks of six quantifiers, and ↔ between two formulas with a witness each.
TEST(FastEval, SearchesThatTellObjectsApartAgreeWithThePlainEvaluation)
{
    ReportRecorder recorder;
    Random random = {4242};
    int trueOnes = 0, compared = 0;
    const unsigned long long searches = FastCountersOf(TestContext()).searches;
    for (int pair = 0; pair < 600; pair++) {
        const int witness = pair % 3 != 0;
        CrowdedWorld(&random, witness ? 5 + (int)random.Next(4) : 4 + (int)random.Next(3));
        std::string line = witness ? RandomWitnessIff(&random) : RandomTiedBlock(&random);
        TokenList list;
        if (Lex(TestContext(), Cp949(line).c_str(), &list) <= 0) {
            recorder.clear(); // longer than a line: refused with a message
            continue;
        }
        FastKnobScope knobs;
        if (pair % 4 == 1)
            knobs->attemptSteps = 1; // some blocks searched at once
        BothValues both = EvaluateBoth(Cp949(line));
        knobs.Restore();
        ASSERT_EQ(both.sentence, 1) << line;
        ASSERT_EQ(both.fast, both.plain) << "pair " << pair << ": " << line << " in" << DescribeWorld();
        trueOnes += both.plain;
        compared++;
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(trueOnes, compared / 5);
    EXPECT_LT(trueOnes, compared * 4 / 5);
    EXPECT_GT(FastCountersOf(TestContext()).searches - searches, 250u);
    EXPECT_TRUE(recorder.reports().empty());
}

// Searches with quantified checks shared out among one and several threads
// from their first node on, each thread asking the checks with a state of
// its own, against the plain evaluation: ↔ between two formulas with a
// witness each on crowded worlds, the blocks that may run their loops first
// searched at once, and (the last choice) after their loops.
TEST(FastEval, SharedOutSearchesWithChecksAgreeWithThePlainEvaluation)
{
    struct Choice {
        int threads;                // knobs.threads
        unsigned long long attempt; // knobs.attemptSteps
    };
    const Choice choices[] = {{1, 1}, {3, 1}, {8, 1}, {3, PRODUCT_KNOBS.attemptSteps}};
    const int CHOICES = (int)(sizeof choices / sizeof choices[0]);
    unsigned long long checked[CHOICES] = {};
    ReportRecorder recorder;
    Random random = {2027};
    int trueOnes = 0, compared = 0;
    for (int pair = 0; pair < 400; pair++) {
        CrowdedWorld(&random, 5 + (int)random.Next(5));
        const std::string line = RandomWitnessIff(&random);
        const std::string text = Cp949(line);
        TokenList list;
        int count = Lex(TestContext(), text.c_str(), &list);
        if (count <= 0) {
            recorder.clear(); // longer than a line: refused with a message
            continue;
        }
        ASSERT_EQ(BindConstants(TestContext(), list.tokens, count), 1) << line;
        FormulaNode* tree = Parse(TestContext(), list.tokens, count);
        ASSERT_TRUE(tree != nullptr && FreeVariables(tree) == 0) << line;
        VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
        const int plain = SemVal(TestContext(), &assignment, tree);
        for (int c = 0; c < CHOICES; c++) {
            const unsigned long long before = FastCountersOf(TestContext()).sharedChecked;
            FastKnobScope knobs;
            knobs->threads = choices[c].threads;
            knobs->searchAlone = 1;
            knobs->attemptSteps = choices[c].attempt;
            const int fast = FastSemVal(TestContext(), tree);
            knobs.Restore();
            checked[c] += FastCountersOf(TestContext()).sharedChecked - before;
            EXPECT_EQ(fast, plain) << "threads " << choices[c].threads << ", attempts of " << choices[c].attempt
                                   << " steps, pair " << pair << ": " << line << " in" << DescribeWorld();
        }
        FreeTree(tree);
        trueOnes += plain;
        compared++;
    }
    EXPECT_GT(compared, 350);
    EXPECT_GT(trueOnes, compared / 5);
    EXPECT_LT(trueOnes, compared * 4 / 5);
    for (int c = 0; c < CHOICES; c++)
        EXPECT_GT(checked[c], 50u) << "threads " << choices[c].threads << ", attempts of " << choices[c].attempt;
    EXPECT_TRUE(recorder.reports().empty());
}

// On a full board, where searches are long and many objects alike, telling
// objects apart changes no answer: each bench sentence that ends in well
// under a second, comparing from a search's first node and never comparing.
TEST(FastEval, TellingObjectsApartChangesNoAnswerOnAFullBoard)
{
    ReportRecorder recorder;
    FillSuiteBoard(GRID_CELLS, TestContext().world);
    int compared = 0;
    for (const WorstSentence& s : WORST_SUITE) {
        if (strncmp(s.name, "f7_witness", 10) == 0) // some take seconds
            continue;
        std::string text = Cp949(s.line);
        TokenList list;
        int count = Lex(TestContext(), text.c_str(), &list);
        ASSERT_EQ(BindConstants(TestContext(), list.tokens, count), 1) << s.name;
        FormulaNode* tree = Parse(TestContext(), list.tokens, count);
        FastKnobScope knobs;
        knobs->compareAfter = COMPARE_NEVER;
        const int never = FastSemVal(TestContext(), tree);
        knobs->compareAfter = 0;
        EXPECT_EQ(FastSemVal(TestContext(), tree), never) << s.name;
        knobs.Restore();
        FreeTree(tree);
        compared++;
    }
    EXPECT_GT(compared, 50);
    EXPECT_TRUE(recorder.reports().empty());
}

// On a full board, the search's answer is the same whatever the number of
// threads it is shared out among, from its first node on, as on this
// thread alone: each bench sentence, the ↔ families' searches with their
// quantified checks asked on each thread with its own state. (Without the
// search some of them take the evaluation many seconds; the small boards
// above compare them with SemVal.)
TEST(FastEval, TheSharedOutSearchGivesOneAnswerWhateverTheThreads)
{
    ReportRecorder recorder;
    FillSuiteBoard(GRID_CELLS, TestContext().world);
    const unsigned long long checked = FastCountersOf(TestContext()).sharedChecked;
    for (const WorstSentence& s : WORST_SUITE) {
        // These two take a second and more on one thread.
        if (strcmp(s.name, "f7_witness_2") == 0 || strcmp(s.name, "f7_witness_7") == 0)
            continue;
        std::string text = Cp949(s.line);
        TokenList list;
        int count = Lex(TestContext(), text.c_str(), &list);
        ASSERT_EQ(BindConstants(TestContext(), list.tokens, count), 1) << s.name;
        FormulaNode* tree = Parse(TestContext(), list.tokens, count);
        FastKnobScope knobs;
        knobs->searchAlone = ~0ull;
        const int alone = FastSemVal(TestContext(), tree); // searched on this thread
        knobs->searchAlone = 1;
        for (unsigned long long attempt : {PRODUCT_KNOBS.attemptSteps, 1ull})
            for (int threads : {1, 2, 5, 16}) {
                knobs->threads = threads;
                knobs->attemptSteps = attempt;
                EXPECT_EQ(FastSemVal(TestContext(), tree), alone)
                    << s.name << " on " << threads << " threads, attempts of " << attempt << " steps";
            }
        knobs.Restore();
        FreeTree(tree);
    }
    EXPECT_GT(FastCountersOf(TestContext()).sharedChecked - checked, 50u);
    EXPECT_TRUE(recorder.reports().empty());
}

// ---------------------------------------------------------------------------
// Stopping an evaluation
// ---------------------------------------------------------------------------

int PollCalls = 0;
int DoneCalls = 0;
int StopAfterMs = 0; // the poll says stop once this much time has passed
int LastElapsed = -1;
int StoppedAt = -1; // the time of the poll that said stop

int PollUntil(int elapsedMs)
{
    PollCalls++;
    EXPECT_GE(elapsedMs, LastElapsed); // time never runs backwards
    LastElapsed = elapsedMs;
    if (elapsedMs < StopAfterMs)
        return 0;
    StoppedAt = elapsedMs;
    return 1;
}
void CountDone()
{
    DoneCalls++;
    LastElapsed = -1; // the next evaluation counts from 0 again
}

struct WatchScope {
    EvaluationWatch previous;
    explicit WatchScope(int stopAfterMs)
    {
        PollCalls = DoneCalls = 0;
        LastElapsed = StoppedAt = -1;
        StopAfterMs = stopAfterMs;
        previous = TestContext().watch;
        TestContext().watch = EvaluationWatch{PollUntil, CountDone};
    }
    ~WatchScope() { TestContext().watch = previous; }
};

const char* const LONG = LONG_SENTENCE;

TEST(FastEval, AStoppedInspectionReportsAndChangesNothing)
{
    ReportRecorder recorder;
    FillSuiteBoard(GRID_CELLS, TestContext().world);
    WatchScope watch(0); // stop at the first poll
    InspectionResult result = {7, 8, 9};
    EXPECT_EQ(InspectLine(TestContext(), Cp949(LONG).c_str(), &result), 0);
    EXPECT_EQ(result.wellFormed, 7);
    EXPECT_EQ(result.sentence, 8);
    EXPECT_EQ(result.isTrue, 9);
    EXPECT_EQ(PollCalls, 1);
    EXPECT_EQ(DoneCalls, 1);
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].fatal, 0);
    EXPECT_EQ(recorder.reports()[0].text, STOPPED_MESSAGE);

    // The next inspection starts afresh, whatever the stopped one left.
    recorder.clear();
    StopAfterMs = 1 << 30;
    PollCalls = DoneCalls = 0;
    FillSuiteBoard(7, TestContext().world);
    BothValues both = EvaluateBoth(Cp949(LONG));
    ASSERT_EQ(both.sentence, 1);
    EXPECT_EQ(both.fast, both.plain);
    PollCalls = DoneCalls = 0;
    EXPECT_EQ(InspectLine(TestContext(), Cp949(LONG).c_str(), &result), 1);
    EXPECT_EQ(result.isTrue, both.plain);
    EXPECT_EQ(PollCalls, 0); // too short there to be polled
    FillSuiteBoard(24, TestContext().world);
    EXPECT_EQ(InspectLine(TestContext(), Cp949(LONG_SENTENCE_24).c_str(), &result), 1);
    EXPECT_EQ(result.isTrue, 1);
    EXPECT_GT(PollCalls, 0);
    EXPECT_EQ(DoneCalls, 1);
    EXPECT_TRUE(recorder.reports().empty());
}

// The watch is asked with growing times until it says stop; an evaluation
// too short to be polled never calls it, nor its end. The times are those of
// the evaluation's clock since the evaluation began: here a clock that is
// 1 ms later at every reading, so that the k-th poll is told k ms.
TEST(FastEval, TheWatchIsPolledWithTheTimeAndToldTheEnd)
{
    ReportRecorder recorder;
    FillSuiteBoard(GRID_CELLS, TestContext().world);
    {
        FakeEvaluationClock clock(1);
        WatchScope watch(30);
        InspectionResult result;
        EXPECT_EQ(InspectLine(TestContext(), Cp949(LONG).c_str(), &result), 0);
        EXPECT_GT(PollCalls, 1);
        EXPECT_GE(StoppedAt, 30);
        EXPECT_EQ(PollCalls, 30);
        EXPECT_EQ(StoppedAt, 30);
        EXPECT_EQ(DoneCalls, 1);
    }
    {
        WatchScope watch(0);
        InspectionResult result;
        EXPECT_EQ(InspectLine(TestContext(), Cp949("∀x∃y (x ＝ y ∧ 원(a))").c_str(), &result), 1);
        EXPECT_EQ(PollCalls, 0);
        EXPECT_EQ(DoneCalls, 0);
    }
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].text, STOPPED_MESSAGE);
}

// The watch stops a search shared out with its quantified checks: the
// evaluation's thread asks it (with the context's clock, here 1 ms later at
// each reading, which no other thread reads) while the threads search, each
// with a state of its own, and every thread ends.
TEST(FastEval, TheWatchStopsASearchSharedOutWithItsChecks)
{
    ReportRecorder recorder;
    FillSuiteBoard(GRID_CELLS, TestContext().world);
    const WorstSentence* sentence = nullptr;
    for (const WorstSentence& s : WORST_SUITE)
        if (strcmp(s.name, "f7_witness_7") == 0) // a second and more, even shared out
            sentence = &s;
    ASSERT_TRUE(sentence != nullptr);
    std::string text = Cp949(sentence->line);
    TokenList list;
    int count = Lex(TestContext(), text.c_str(), &list);
    ASSERT_EQ(BindConstants(TestContext(), list.tokens, count), 1);
    FormulaNode* tree = Parse(TestContext(), list.tokens, count);
    const unsigned long long before = FastCountersOf(TestContext()).sharedChecked;
    unsigned long long checkedAtStop = 0;
    int polls = 0, done = 0, last = -1;
    {
        FastKnobScope knobs;
        knobs->threads = 4;
        knobs->searchAlone = 1;
        knobs->attemptSteps = 1;
        FakeEvaluationClock clock(1);
        const EvaluationWatch previous = TestContext().watch;
        TestContext().watch = EvaluationWatch{[&](int elapsedMs) {
                                                  polls++;
                                                  EXPECT_GT(elapsedMs, last);
                                                  last = elapsedMs;
                                                  if (elapsedMs < 5)
                                                      return 0;
                                                  checkedAtStop = FastCountersOf(TestContext()).sharedChecked;
                                                  return 1;
                                              },
                                              [&] { done++; }};
        EXPECT_EQ(FastSemVal(TestContext(), tree), EVALUATION_STOPPED);
        TestContext().watch = previous;
    }
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(done, 1);
    EXPECT_GT(checkedAtStop, before) << "stopped before any search with checks was shared out";
    FreeTree(tree);
    EXPECT_TRUE(recorder.reports().empty());
}

// ---------------------------------------------------------------------------
// Two contexts side by side
// ---------------------------------------------------------------------------

// One thread's work: its context and world, its sentences and the values
// SemVal gave them there.
struct Side {
    EvalContext ctx;
    std::vector<FormulaNode*> trees;
    std::vector<int> plain;
    std::vector<std::string> lines;
    int wrong = 0;
    std::string firstWrong;
};

// Fills side with a random world of `objects` objects and the sentences of
// `pairs` draws of `draw` that the fast evaluator evaluates itself there
// (those it hands to SemVal are left out: they test nothing of its state),
// with SemVal's values in that world, on this thread, before any thread
// starts.
void PrepareSide(Side* side, Random* random, int objects, int pairs,
                 const std::function<std::string(Random*, const Names&)>& draw)
{
    const Names names = RandomBoard(random, BOARDS, objects, side->ctx.world.cells);
    FastKnobsOf(side->ctx).plainCalls = 0; // SemVal is never tried first
    for (int pair = 0; pair < pairs; pair++) {
        const std::string line = draw(random, names);
        const std::string text = Cp949(line);
        TokenList list;
        int count = Lex(side->ctx, text.c_str(), &list);
        if (count <= 0 || !BindConstants(side->ctx, list.tokens, count))
            continue;
        FormulaNode* tree = Parse(side->ctx, list.tokens, count);
        if (tree == nullptr || FreeVariables(tree) != 0) {
            FreeTree(tree);
            continue;
        }
        if (ExplainFastSemVal(side->ctx, tree).rfind("plan: SemVal", 0) == 0) {
            FreeTree(tree);
            continue;
        }
        VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
        side->plain.push_back(SemVal(side->ctx, &assignment, tree));
        side->trees.push_back(tree);
        side->lines.push_back(line);
    }
}

// Every sentence of side, `rounds` times over, once `go` is set.
void EvaluateSide(Side* side, const std::atomic<int>* go, int rounds)
{
    while (!go->load())
        std::this_thread::yield();
    for (int round = 0; round < rounds; round++)
        for (size_t i = 0; i < side->trees.size(); i++) {
            const int fast = FastSemVal(side->ctx, side->trees[i]);
            if (fast != side->plain[i] && side->wrong++ == 0)
                side->firstWrong = side->lines[i] + " gave " + std::to_string(fast);
        }
}

// Two contexts, each with a world of its own, evaluate on two threads at
// once, and each gives, sentence after sentence, the value SemVal gives in
// its own world. Whatever of the fast evaluator's state they shared (the
// formula being evaluated, the objects, the masks, the memos, the world
// read) the other thread would overwrite half-way through an evaluation.
// The second shares its searches out among threads of its own from the
// first node on, those with quantified checks too (↔ with a witness each
// side), each of its threads with a state of its own. Nothing is counted in
// the test's own context.
TEST(FastEvalContexts, TwoContextsEvaluateSideBySideOnTwoThreads)
{
    ReportRecorder recorder;
    Random random = {20270104};
    Side sides[2];
    PrepareSide(&sides[0], &random, 14, 500, [](Random* r, const Names& names) {
        return RandomSentence(r, SENTENCES, names, 1 + (int)r->Next(4), 1 + (int)r->Next(6));
    });
    PrepareSide(&sides[1], &random, 6, 300, [](Random* r, const Names&) {
        return r->Next(2) ? RandomTiedBlock(r) : RandomWitnessIff(r);
    });
    FastEvalKnobs& searching = FastKnobsOf(sides[1].ctx);
    searching.threads = 2;
    searching.searchAlone = 1;
    searching.attemptSteps = 1;
    const unsigned long long testSteps = FastCountersOf(TestContext()).steps;
    for (const Side& side : sides)
        ASSERT_GT(side.trees.size(), 250u) << "too few sentences evaluated fast";
    std::atomic<int> go(0);
    std::thread first(EvaluateSide, &sides[0], &go, 4);
    std::thread second(EvaluateSide, &sides[1], &go, 4);
    go.store(1);
    first.join();
    second.join();
    for (Side& side : sides) {
        EXPECT_EQ(side.wrong, 0) << "the first: " << side.firstWrong;
        EXPECT_GT(FastCountersOf(side.ctx).steps, 0u);
        for (FormulaNode* tree : side.trees)
            FreeTree(tree);
    }
    EXPECT_GT(FastCountersOf(sides[1].ctx).sharedSearches, 100u);
    EXPECT_GT(FastCountersOf(sides[1].ctx).sharedChecked, 100u);
    EXPECT_EQ(FastCountersOf(TestContext()).steps, testSteps) << "a context counted in another's state";
    EXPECT_TRUE(recorder.reports().empty());
}

} // namespace

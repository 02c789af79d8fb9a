// SPDX-License-Identifier: GPL-3.0-or-later
// The budgets of the fast evaluator's rewritings, read from the record of
// the last preparation (FastLastPrepareOf): nested distributions, wide
// junctions and ↔ written out under quantifiers may make no more nodes,
// compare no more pairs and take no more steps than their budgets allow, a
// formula the copies make much larger or much costlier is evaluated without
// them, and the copies of one quantified part share one memo; and every
// answer is still SemVal's.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "corpus/budget_suite.h"
#include "corpus/fasteval_suite.h"
#include "support/cp949.h"
#include "support/random_corpus.h"
#include "support/report_recorder.h"
#include "tests/support/test_context.h"

namespace {

// What the rewritings under way may still make once the growth is spent, as
// each stops at its next step: one junction or quantifier per rewriting
// nested in another, far below this.
constexpr long UNWINDING_MOST = 200;

// The fast and the plain value of a readable line in the current world, and
// the record of its preparation; sentence 0 when the line is no sentence.
struct Evaluated {
    int sentence;
    int plain, fast;
    FastPrepareStats stats;
};

Evaluated EvaluateLine(const std::string& readable)
{
    Evaluated e = {0, -2, -2, FastPrepareStats{}};
    const std::string line = Cp949(readable);
    TokenList list;
    int count = Lex(TestContext(), line.c_str(), &list);
    if (count <= 0 || !BindConstants(TestContext(), list.tokens, count))
        return e; // longer than a line may be: refused with a message
    FormulaNode* tree = Parse(TestContext(), list.tokens, count);
    if (tree != nullptr && FreeVariables(tree) == 0) {
        e.sentence = 1;
        VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
        e.plain = SemVal(TestContext(), &assignment, tree);
        e.fast = FastSemVal(TestContext(), tree);
        e.stats = FastLastPrepareOf(TestContext());
    }
    FreeTree(tree);
    return e;
}

// The sentences the budgets are read on: those of the budget suite (one of
// them spends every budget, in junctions of a dozen operands), and the
// hunt's random sentences.
std::vector<std::string> BudgetSentences()
{
    std::vector<std::string> lines;
    for (const BudgetSentence& s : BUDGET_SUITE)
        lines.push_back(s.line);
    Random random = {4};
    for (int i = 0; i < 600; i++) {
        int connectives = 4 + (int)random.Next(22); // drawn first, as ever
        int quantifiers = 3 + (int)random.Next(3);
        lines.push_back(HuntSentence(&random, quantifiers, connectives));
    }
    return lines;
}

TEST(FastEvalBudgets, EveryBudgetHoldsHoweverTheRewritingsNest)
{
    ReportRecorder recorder;
    FillSuiteBoard(8, TestContext().world);
    int sentences = 0, growthSpent = 0, widest = 0;
    long mostCompared = 0;
    for (const std::string& line : BudgetSentences()) {
        Evaluated e = EvaluateLine(line);
        if (!e.sentence) {
            recorder.clear();
            continue;
        }
        sentences++;
        const FastPrepareStats& s = e.stats;
        ASSERT_EQ(e.fast, e.plain) << line;
        EXPECT_LT(s.growthKept, s.growthBudget) << line;
        EXPECT_LE(s.growth, s.growthBudget + UNWINDING_MOST) << line;
        EXPECT_LE(s.compared, s.compareBudget) << line;
        EXPECT_LE(s.steps, s.stepBudget) << line;
        growthSpent += s.growth >= s.growthBudget;
        mostCompared = std::max(mostCompared, s.compared);
        widest = std::max(widest, s.widest);
    }
    // The budgets were put to the test: some sentence spent all its growth,
    // one compared pairs up to half the budget or more, in junctions of
    // many operands.
    EXPECT_GT(sentences, 350);
    EXPECT_GE(growthSpent, 1);
    EXPECT_GE(2 * mostCompared, FastLastPrepareOf(TestContext()).compareBudget);
    EXPECT_GE(widest, 12);
    EXPECT_TRUE(recorder.reports().empty());
}

// The formula evaluated is never much larger, nor bound to much more work,
// than the sentence without the copies, on every board size of the budget
// suite's benchmark (the random sentences on the two smaller ones, where the
// plain evaluation stays cheap).
TEST(FastEvalBudgets, CopiesThatMakeTheFormulaMuchLargerOrCostlierAreNotKept)
{
    ReportRecorder recorder;
    int kept = 0, dropped = 0;
    const std::vector<std::string> lines = BudgetSentences();
    for (int objects : {8, 16, 64}) {
        FillSuiteBoard(objects, TestContext().world);
        for (size_t i = 0; i < (objects == 64 ? std::size(BUDGET_SUITE) : lines.size()); i++) {
            const std::string& line = lines[i];
            Evaluated e = EvaluateLine(line);
            if (!e.sentence) {
                recorder.clear();
                continue;
            }
            const FastPrepareStats& s = e.stats;
            ASSERT_EQ(e.fast, e.plain) << line << " on " << objects;
            if (s.treeBudget == 0) // nothing copied
                continue;
            if (s.original) {
                dropped++;
                EXPECT_EQ(s.treeNodes, s.originalNodes) << line;
            } else {
                kept++;
                EXPECT_LE(s.treeNodes, s.treeBudget) << line;
                EXPECT_LE(s.rewrittenWork, s.workBudget) << line;
            }
        }
    }
    EXPECT_GT(kept, 100);
    EXPECT_GT(dropped, 0);
    EXPECT_TRUE(recorder.reports().empty());
}

// c3_copied_part: distribution copies ∃z ∃u (…) into three disjuncts; the
// copies are planned alike and get one memo, whose values all three read.
TEST(FastEvalBudgets, CopiesOfOneQuantifiedPartShareOneMemo)
{
    ReportRecorder recorder;
    const BudgetSentence& copied = BUDGET_SUITE[3];
    ASSERT_STREQ(copied.name, "c3_copied_part");
    for (int objects : {8, 16, 64}) {
        FillSuiteBoard(objects, TestContext().world);
        Evaluated e = EvaluateLine(copied.line);
        ASSERT_TRUE(e.sentence);
        EXPECT_EQ(e.fast, e.plain) << objects;
        EXPECT_EQ(e.stats.original, 0) << "the distribution was not kept";
        EXPECT_GE(e.stats.sharedMemos, 2) << objects;
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// SemVal is tried first, with knobs.plainCalls calls, on a sentence whose
// rewriting runs long (the other tests of this program turn that off), and
// decides those of the budget suite it decides within them: the ↔ and the
// atom pairs on every board, the growth on 8 and 16 objects, where the
// rewriting would cost many times SemVal's time; the wide junctions on 16
// and 64 objects need far more calls and are evaluated fast after it gave
// up; a sentence whose rewriting is short never sees SemVal. Before a ↔
// with a ↔ inside is written out it is tried sooner, with fewer calls: the
// ↔ and the atom pairs are decided there, before anything is copied, and
// the growth, which needs more calls, by the full try that still follows.
// Every answer, and those of the hunt's sentences, decided either way, is
// SemVal's.
TEST(FastEvalBudgets, SemValDecidesFirstWhereTheRewritingRunsLongAndSemValIsQuick)
{
    struct Case {
        const char* name;
        int objects;
        int decided; // 2 SemVal before anything was copied, 1 SemVal, 0 the fast evaluation after SemVal gave up,
                     // -1 SemVal never tried
    };
    const Case CASES[] = {
        {"c2_iff_tree", 8, 2},        {"c2_iff_tree", 16, 2},        {"c2_iff_tree", 64, 2},
        {"c1_atom_pairs", 8, 2},      {"c1_atom_pairs", 16, 2},      {"c1_atom_pairs", 64, 2},
        {"c1_growth", 8, 1},          {"c1_growth", 16, 1},          {"c1_growth", 64, 0},
        {"c1_wide_junctions", 16, 0}, {"c1_wide_junctions", 64, 0}, {"c3_copied_part", 64, -1},
    };
    ReportRecorder recorder;
    FastKnobsOf(TestContext()).plainCalls = FAST_EVAL_PLAIN_CALLS;
    for (const Case& c : CASES) {
        const BudgetSentence* s = std::find_if(std::begin(BUDGET_SUITE), std::end(BUDGET_SUITE),
                                               [&](const BudgetSentence& b) { return std::string(b.name) == c.name; });
        ASSERT_NE(s, std::end(BUDGET_SUITE)) << c.name;
        FillSuiteBoard(c.objects, TestContext().world);
        Evaluated e = EvaluateLine(s->line);
        ASSERT_TRUE(e.sentence) << c.name;
        EXPECT_EQ(e.fast, e.plain) << c.name << " on " << c.objects;
        EXPECT_EQ(e.stats.plainDecided, c.decided >= 1) << c.name << " on " << c.objects;
        if (c.decided >= 1) {
            EXPECT_LE(e.stats.plainCalls, (long)FAST_EVAL_PLAIN_CALLS) << c.name;
            // A preparation that SemVal ended stopped its rewriting there.
            EXPECT_LT(e.stats.growth, e.stats.growthBudget) << c.name;
            EXPECT_EQ(e.stats.growth == 0, c.decided == 2) << c.name << " on " << c.objects;
        } else {
            EXPECT_EQ(e.stats.plainCalls, c.decided == 0 ? (long)FAST_EVAL_PLAIN_CALLS : 0)
                << c.name << " on " << c.objects;
        }
    }
    // The checker's explanation says which try decided (c2_iff_tree, c1_growth on 8 objects).
    struct Said {
        const char* line;
        const char* plan;
    };
    const Said SAID[] = {{BUDGET_SUITE[2].line, "plan: SemVal, tried before a ↔ with a ↔ inside was written out"},
                         {BUDGET_SUITE[1].line, "plan: SemVal, tried as the rewriting ran long"}};
    FillSuiteBoard(8, TestContext().world);
    for (const Said& said : SAID) {
        const std::string line = Cp949(said.line);
        TokenList list;
        const int count = Lex(TestContext(), line.c_str(), &list);
        ASSERT_TRUE(count > 0 && BindConstants(TestContext(), list.tokens, count));
        FormulaNode* tree = Parse(TestContext(), list.tokens, count);
        ASSERT_NE(tree, nullptr);
        const std::string plan = Utf8(ExplainFastSemVal(TestContext(), tree));
        FreeTree(tree);
        EXPECT_EQ(plan.rfind(said.plan, 0), 0u) << plan;
    }
    int decided = 0, tried = 0;
    for (int objects : {8, 16}) {
        FillSuiteBoard(objects, TestContext().world);
        for (const std::string& line : BudgetSentences()) {
            Evaluated e = EvaluateLine(line);
            if (!e.sentence) {
                recorder.clear();
                continue;
            }
            ASSERT_EQ(e.fast, e.plain) << line << " on " << objects;
            decided += e.stats.plainDecided;
            tried += e.stats.plainCalls != 0;
        }
    }
    EXPECT_GT(decided, 0);
    EXPECT_GT(tried, decided); // some SemVal gave up on
    FastKnobsOf(TestContext()).plainCalls = 0;
    EXPECT_TRUE(recorder.reports().empty());
}

} // namespace

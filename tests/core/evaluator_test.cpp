// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is truth: sentences inspected against small worlds,
// each predicate's rule, the connectives and the quantifiers over the
// occupied cells, how much the evaluation reads (SemVal calls), and the
// reports for trees that the parser never builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "core/symbols.h"
#include "support/cp949.h"
#include "support/report_recorder.h"
#include "world_fixture.h"
#include "tests/support/test_context.h"

namespace {

// One case for CheckTruth: the objects on the board, a line in readable UTF-8, and the truth the
// line must have there. Each row carries its own world, so rows neither build on one another nor
// depend on their order.
struct TruthRow {
    std::vector<Placed> world;
    const char* line; // readable; must be a sentence
    int isTrue;
};

// Runs each row through the whole inspection: the world is set first, then the line is converted
// to cp949 and given to InspectLine. The checks are EXPECTs, so one wrong row does not hide the
// rows after it, and the line is printed to tell which row failed.
void CheckTruth(const std::vector<TruthRow>& rows)
{
    // One recorder spans all the rows; a report raised by any of them fails the check after the
    // loop, even if every truth value was right.
    ReportRecorder recorder;
    for (const TruthRow& r : rows) {
        SetWorld(r.world);
        // Starting at -1, which no check accepts, makes a field that InspectLine leaves unwritten
        // show up as a failure.
        InspectionResult result = {-1, -1, -1};
        EXPECT_EQ(InspectLine(TestContext(), Cp949(r.line).c_str(), &result), 1) << r.line;
        EXPECT_EQ(result.wellFormed, 1) << r.line;
        EXPECT_EQ(result.sentence, 1) << r.line;
        EXPECT_EQ(result.isTrue, r.isTrue) << r.line;
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// With no objects ∀ is true and ∃ is false whatever the scope says, so ∀x∃y 왼쪽(x,y) holds on the
// empty board although no y exists.
TEST(Evaluator, QuantifiersOverTheObjectsOfTheWorld)
{
    const std::vector<Placed> none = {};
    const std::vector<Placed> one = {{3, 4, MID_SQUARE, NAME_A}};
    // The three lie on one diagonal, with exactly one square and one triangle. That makes 가운데 hold
    // with the square in the middle, and makes the "only one square" sentence true.
    const std::vector<Placed> three = {{0, 0, BIG_CIRCLE, NAME_A}, {1, 1, BIG_SQUARE, NAME_NONE},
                                       {7, 7, SMALL_TRIANGLE, NAME_B}};
    CheckTruth({
        {none, "∀x 원(x)", 1},
        {none, "∃x (x ＝ x)", 0},
        {none, "∀x∃y 왼쪽(x,y)", 1},
        {one, "∀x∀y (x ＝ y)", 1},
        {one, "∃x∃y (x ≠ y)", 0},
        {one, "∃x 더크다(x, x)", 0},
        {one, "∀x (x ＝ a)", 1},
        {three, "∀x∀y (x ＝ y)", 0},
        {three, "∃x∃y (x ≠ y)", 1},
        {three, "∃x 원(x)", 1},
        {three, "∀x 원(x)", 0},
        {three, "∀x∃y (x ＝ y)", 1},
        {three, "∃x∀y (x ＝ y)", 0},
        {three, "∃x∃y∃z 가운데(x,y,z)", 1},
        {three, "∀x (삼각형(x) → (작다(x) ∧ x＝b))", 1},
        {three, "∃x (사각형(x) ∧ ∀y (y ≠ x → ∼사각형(y)))", 1},
        // A quantifier binding a variable absent from its scope.
        {three, "∀x 원(a)", 1},
        {none, "(∃x 원(x) ↔ ∃y 원(y))", 1},
    });
}

// The inner ∃x uses the same variable as the outer ∀x, so the outer object must be back in place
// when 크다(x) is read.
TEST(Evaluator, AnInnerQuantifierGivesTheVariableBack)
{
    // ∀x((∃x 원(x)) ∧ 크다(x)): some object is a circle and every one is large.
    const char* line = "∀x((∃x 원(x)) ∧ 크다(x))";
    // The two worlds with a small square catch a lost value. With x on the small square, the inner
    // ∃x stops at the large circle; were x left there, 크다(x) would hold and the sentence would
    // come out 1 instead of 0. The two worlds differ in which object stands first.
    CheckTruth({
        {{{0, 0, BIG_CIRCLE, 0}, {2, 2, BIG_SQUARE, 0}}, line, 1},
        {{{0, 0, BIG_SQUARE, 0}, {2, 2, BIG_TRIANGLE, 0}}, line, 0},
        {{{0, 0, BIG_CIRCLE, 0}, {2, 2, SMALL_SQUARE, 0}}, line, 0},
        {{{0, 0, SMALL_SQUARE, 0}, {2, 2, BIG_CIRCLE, 0}}, line, 0},
        {{{4, 4, BIG_CIRCLE, 0}}, line, 1},
    });
}

TEST(Evaluator, ShapeAndSizeOfEveryKind)
{
    // The order matters: three shapes, then three sizes, each in the order in which the kind
    // numbers run.
    const char* predicates[] = {"원(a)", "사각형(a)", "삼각형(a)", "크다(a)", "중간(a)", "작다(a)"};
    for (int kind = 1; kind <= 9; kind++) {
        std::vector<TruthRow> rows;
        // Kinds count through the sizes within each shape. Kind 6 gives shape 5 / 3 = 1 and size 5
        // % 3 = 2, a small square, so only entries 1 and 5 of the predicates hold.
        int shape = (kind - 1) / 3, size = (kind - 1) % 3;
        for (int p = 0; p < 6; p++) {
            int holds = p < 3 ? p == shape : p - 3 == size;
            rows.push_back({{{6, 2, kind, NAME_A}}, predicates[p], holds});
        }
        SCOPED_TRACE("kind " + std::to_string(kind));
        CheckTruth(rows);
    }
}

TEST(Evaluator, SizeAndPositionComparisonsAreStrict)
{
    // b and c differ in shape but are both medium, so neither is larger or smaller than the other.
    const std::vector<Placed> sizes = {{0, 0, BIG_TRIANGLE, NAME_A}, {1, 0, MID_CIRCLE, NAME_B},
                                       {2, 0, MID_SQUARE, NAME_C}};
    // a shares its column with c and its row with d, which gives the ties: neither 왼쪽 nor 오른쪽
    // holds for a and c, neither 앞 nor 뒤 for a and d. 앞 means the greater row: a in row 5 is 앞 of
    // b in row 1.
    const std::vector<Placed> places = {{2, 5, SMALL_CIRCLE, NAME_A}, {4, 1, SMALL_CIRCLE, NAME_B},
                                        {2, 0, SMALL_CIRCLE, NAME_C}, {6, 5, SMALL_CIRCLE, NAME_D}};
    CheckTruth({
        {sizes, "더크다(a,b)", 1},
        {sizes, "더작다(b,a)", 1},
        {sizes, "더크다(b,a)", 0},
        {sizes, "더작다(a,b)", 0},
        {sizes, "더크다(b,c)", 0},
        {sizes, "더작다(b,c)", 0},
        {sizes, "더크다(a,a)", 0},
        {places, "왼쪽(a,b)", 1},
        {places, "앞(a,b)", 1},
        {places, "오른쪽(b,a)", 1},
        {places, "뒤(b,a)", 1},
        {places, "오른쪽(a,b)", 0},
        {places, "뒤(a,b)", 0},
        {places, "왼쪽(a,c)", 0},
        {places, "오른쪽(a,c)", 0},
        {places, "왼쪽(a,a)", 0},
        {places, "앞(a,d)", 0},
        {places, "뒤(d,a)", 0},
        {places, "앞(a,c)", 1},
        {places, "a＝a", 1},
        {places, "a＝b", 0},
        {places, "a≠b", 1},
    });
}

// The second argument is the one in the middle, and the outer two may be swapped. On each axis the
// three must either agree or have the middle one strictly between, and at least one axis must do
// the latter, so 가운데(b,b,b) is false.
TEST(Evaluator, Between)
{
    const std::vector<Placed> row = {{0, 3, MID_CIRCLE, NAME_A}, {4, 3, MID_CIRCLE, NAME_B},
                                     {7, 3, MID_CIRCLE, NAME_C}};
    // No straight line is needed: b at (1, 6) is strictly between (0, 0) and (7, 7) in both column
    // and row. d at (7, 6) fails because it shares column 7 with c while a does not.
    const std::vector<Placed> offLine = {{0, 0, MID_CIRCLE, NAME_A}, {1, 6, MID_CIRCLE, NAME_B},
                                         {7, 7, MID_CIRCLE, NAME_C}, {7, 6, MID_CIRCLE, NAME_D}};
    const std::vector<Placed> column = {{5, 1, MID_CIRCLE, NAME_A}, {5, 2, MID_CIRCLE, NAME_B},
                                        {5, 7, MID_CIRCLE, NAME_C}, {6, 2, MID_CIRCLE, NAME_D}};
    CheckTruth({
        {row, "가운데(a,b,c)", 1},
        {row, "가운데(c,b,a)", 1},
        {row, "가운데(b,a,c)", 0},
        {row, "가운데(a,b,b)", 0},
        {row, "가운데(a,a,c)", 0},
        {row, "가운데(b,b,b)", 0},
        {offLine, "가운데(a,b,c)", 1},
        {offLine, "가운데(c,b,a)", 1},
        {offLine, "가운데(a,d,c)", 0},
        {column, "가운데(a,b,c)", 1},
        {column, "가운데(c,b,a)", 1},
        {column, "가운데(a,d,c)", 0},
        // Between in columns, but the rows are neither all one nor between.
        {{{0, 2, MID_CIRCLE, NAME_A}, {3, 2, MID_CIRCLE, NAME_B}, {6, 5, MID_CIRCLE, NAME_C}},
         "가운데(a,b,c)", 0},
    });
}

// Every binary connective meets all four pairs of truth values; the two mixed rows of → also show
// that its sides are not exchanged.
TEST(Evaluator, ConnectiveTruthTables)
{
    const std::vector<Placed> w = {{0, 0, BIG_CIRCLE, NAME_A}, {1, 0, BIG_SQUARE, NAME_B}};
    // 원(a) is true, 원(b) is false.
    CheckTruth({
        {w, "∼원(a)", 0},         {w, "∼원(b)", 1},
        {w, "(원(a) ∧ 원(a))", 1}, {w, "(원(a) ∧ 원(b))", 0}, {w, "(원(b) ∧ 원(a))", 0}, {w, "(원(b) ∧ 원(b))", 0},
        {w, "(원(a) ∨ 원(a))", 1}, {w, "(원(a) ∨ 원(b))", 1}, {w, "(원(b) ∨ 원(a))", 1}, {w, "(원(b) ∨ 원(b))", 0},
        {w, "(원(a) → 원(a))", 1}, {w, "(원(a) → 원(b))", 0}, {w, "(원(b) → 원(a))", 1}, {w, "(원(b) → 원(b))", 1},
        {w, "(원(a) ↔ 원(a))", 1}, {w, "(원(a) ↔ 원(b))", 0}, {w, "(원(b) ↔ 원(a))", 0}, {w, "(원(b) ↔ 원(b))", 1},
    });
}

// How many nodes SemVal evaluates: the short-circuit rules, and the
// quantifiers stopping at the first object that decides them. (The
// inspection itself evaluates with FastSemVal, so SemVal is called here on
// the line's tree.)
TEST(Evaluator, EvaluationStopsWhereTheRulesSay)
{
    // Both worlds hold one circle and two squares, all large. The expected counts rest on the
    // objects being tried from column 0 upwards, so the circle is met first in one world and last
    // in the other.
    const std::vector<Placed> circleFirst = {{0, 0, BIG_CIRCLE, NAME_A}, {1, 0, BIG_SQUARE, NAME_B},
                                             {2, 0, BIG_SQUARE, 0}};
    const std::vector<Placed> circleLast = {{0, 0, BIG_SQUARE, NAME_B}, {1, 0, BIG_SQUARE, 0},
                                            {2, 0, BIG_CIRCLE, NAME_A}};
    // The count includes the root. A true ∧ reads both sides: 1 + 2 = 3. ∃x 원(x) costs 1 + 1 when
    // the circle is first and 1 + 3 when it is last. In the last row nothing stops early: each of
    // three x costs the inner ∀ and its three atoms, 13 in all.
    const struct { const std::vector<Placed>* world; const char* line; unsigned long long calls; } rows[] = {
        {&circleFirst, "(원(b) ∧ 원(a))", 2},
        {&circleFirst, "(원(a) ∧ 원(b))", 3},
        {&circleFirst, "(원(a) ∨ 원(b))", 2},
        {&circleFirst, "(원(b) → 원(a))", 2},
        {&circleFirst, "(원(b) ↔ 원(a))", 3},
        {&circleFirst, "∃x 원(x)", 2},
        {&circleLast, "∃x 원(x)", 4},
        {&circleFirst, "∀x 사각형(x)", 2},
        {&circleLast, "∀x 사각형(x)", 4},
        {&circleLast, "∀x∀y 크다(x)", 1 + 3 * (1 + 3)},
    };
    ReportRecorder recorder;
    for (const auto& r : rows) {
        SetWorld(*r.world);
        TokenList list;
        std::string text = Cp949(r.line);
        int n = Lex(TestContext(), text.c_str(), &list);
        // Constants are bound to objects of the current world, so this comes after SetWorld, and
        // before Parse builds the tree from the tokens.
        ASSERT_EQ(BindConstants(TestContext(), list.tokens, n), 1) << r.line;
        FormulaNode* tree = Parse(TestContext(), list.tokens, n);
        ASSERT_NE(tree, nullptr) << r.line;
        // No variable has an object at the start; in a sentence the quantifiers supply them.
        VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
        // The counter runs on from one evaluation to the next, so only the difference belongs to
        // this tree.
        unsigned long long before = TestContext().semValCalls;
        SemVal(TestContext(), &assignment, tree);
        EXPECT_EQ(TestContext().semValCalls - before, r.calls) << r.line;
        FreeTree(tree);
    }
}

// The order in which the quantifiers try the objects changes how much is
// evaluated before they stop, never the result.
TEST(Evaluator, TheOrderOfTheObjectsNeverChangesAResult)
{
    ReportRecorder recorder;
    SetWorld({{0, 0, BIG_CIRCLE, NAME_A}, {1, 4, SMALL_SQUARE, 0}, {3, 2, MID_TRIANGLE, NAME_B},
              {5, 5, MID_CIRCLE, 0}, {6, 1, BIG_SQUARE, 0}});
    const char* lines[] = {
        "∃x 삼각형(x)", "∀x∃y 더크다(x,y)", "∃x∀y (x＝y ∨ 왼쪽(x,y))", "∀x (원(x) → ∃y (y≠x ∧ 원(y)))",
        "∃x∃y∃z 가운데(x,y,z)", "∀x∃y (뒤(x,y) ∨ 앞(x,b))",
    };
    // Guards against an empty proof: if reversing the list changed no count at all, equal results
    // would say nothing about order.
    bool someCountChanged = false;
    for (const char* line : lines) {
        TokenList list;
        std::string text = Cp949(line);
        int n = Lex(TestContext(), text.c_str(), &list);
        ASSERT_EQ(BindConstants(TestContext(), list.tokens, n), 1) << line;
        FormulaNode* tree = Parse(TestContext(), list.tokens, n);
        ASSERT_NE(tree, nullptr) << line;
        VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
        unsigned long long before = TestContext().semValCalls;
        int forward = SemVal(TestContext(), &assignment, tree);
        unsigned long long forwardCalls = TestContext().semValCalls - before;
        // Reverses the list of occupied cells in place. With five objects, entries 0 and 4 and
        // then 1 and 3 change places, and entry 2 stays. The board itself is untouched, so the
        // same tree can be evaluated again.
        for (int i = 0, j = TestContext().occupied.count - 1; i < j; i++, j--) {
            CellIndex t = TestContext().occupied.cells[i];
            TestContext().occupied.cells[i] = TestContext().occupied.cells[j];
            TestContext().occupied.cells[j] = t;
        }
        before = TestContext().semValCalls;
        EXPECT_EQ(SemVal(TestContext(), &assignment, tree), forward) << line;
        // One sentence with a different count is enough. Some may cost the same both ways, as a
        // search that ends at the middle object does.
        someCountChanged = someCountChanged || TestContext().semValCalls - before != forwardCalls;
        FreeTree(tree);
    }
    EXPECT_TRUE(someCountChanged);
    EXPECT_TRUE(recorder.reports().empty());
}

// Trees that the parser never builds: each is reported as fatal and counts
// as false, and no table is read outside its bounds.
TEST(Evaluator, ReportsForTreesTheParserNeverBuilds)
{
    ReportRecorder recorder;
    SetWorld({{0, 0, BIG_CIRCLE, NAME_A}});
    InspectionResult result;
    // The literal is in two pieces because a hex escape takes in every hex digit that follows, and
    // the letter a is one.
    ASSERT_EQ(InspectLine(TestContext(), "a\xA3\xBD" "a", &result), 1); // binds a to cell 0

    VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
    auto leaf = [](int symbol) { return BuildTree(TestContext(), nullptr, 0, symbol); };
    auto node = [](int symbol, std::vector<FormulaNode*> children) {
        return BuildTree(TestContext(), children.data(), (int)children.size(), symbol);
    };
    const std::string unassigned = "Use of unassigned var or con.";
    const std::string notTerm = "Must have a variable or a constant at a leaf.";
    const std::string atEnd = "Parse error at the end of SemVal().";
    // The reports are listed in the order they must come. In the 가운데 row a bad first argument does
    // not end the check: the third is still reported.
    const struct { FormulaNode* tree; std::vector<std::string> reports; } rows[] = {
        {node(SYM_CIRCLE, {leaf(SYM_X)}), {unassigned}},
        {node(SYM_CIRCLE, {leaf(SYM_B)}), {unassigned}},      // b is no object's name
        {node(SYM_CIRCLE, {leaf(SYM_LPAREN)}), {notTerm}},
        {node(SYM_EQUAL, {leaf(SYM_A)}), {notTerm}},          // a missing argument
        {node(SYM_BETWEEN, {leaf(SYM_X), leaf(SYM_A), leaf(SYM_COMMA)}), {unassigned, notTerm}},
        {leaf(SYM_A), {"Wrong root symbol \"a\" of fmla.", atEnd}},
        {node(SYM_NOT, {leaf(SYM_COMMA)}), {"Wrong root symbol \",\" of fmla.", atEnd}},
    };
    for (const auto& r : rows) {
        // Drops the reports of the row before, so that the comparison below sees this tree's
        // alone.
        recorder.clear();
        ASSERT_NE(r.tree, nullptr);
        int value = SemVal(TestContext(), &assignment, r.tree);
        std::vector<std::string> texts;
        for (const RecordedReport& rep : recorder.reports()) {
            texts.push_back(rep.text);
            EXPECT_EQ(rep.fatal, 1);
        }
        // Comparing whole lists checks the number and order of the reports as well as their texts.
        EXPECT_EQ(texts, r.reports);
        // A failed atom is false; ∼ of a failed node is therefore true.
        EXPECT_EQ(value, r.tree->symbol == SYM_NOT ? 1 : 0);
        FreeTree(r.tree);
    }
    // These trees hold no quantifier, so evaluating them, failed lookups included, must leave
    // every slot unassigned.
    for (int v = 0; v < VARIABLE_COUNT; v++)
        EXPECT_EQ(assignment.slot[v], NO_CELL);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the inspection of one line as the inspector panel
// runs it: the three answers, and every refusal with the message the student
// sees (the line empty, a piece that is no symbol, a name on two objects, a
// constant that names no object, an impossible label).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/inspect.h"
#include "core/symbols.h"
#include "core/world.h"
#include "support/cp949.h"
#include "support/report_recorder.h"
#include "world_fixture.h"
#include "tests/support/test_context.h"

namespace {

// Table-driven checks of InspectLine, followed by closer looks at the context it works on. A row
// gives a world, a line and the expected outcome; CheckRows sets up that world, inspects the line,
// and compares the return value, the three answers and the reports. The world, the evaluation
// counter and the derived tables live in the context that TestContext() hands out, so a test sets
// the world before it inspects. The later tests read that context directly, to see whether
// evaluation ran and what BindConstants left in the tables.
struct InspectRow {
    const char* id;
    std::vector<Placed> world;
    std::string line;     // cp949 bytes
    // The digits are wellFormed, sentence and isTrue in that order. "000" is still an inspected
    // line (InspectLine returns 1), while "refused" means it returns 0.
    const char* answers;  // "000", "100", "110", "111", or "refused"
    std::string message;  // readable text of the one report, "" for none
    // Compared only when a message is expected.
    int fatal;            // its flag
};

std::string Answers(const InspectionResult& r)
{
    return std::to_string(r.wellFormed) + std::to_string(r.sentence) + std::to_string(r.isTrue);
}

// Rows run in order on one context, so each sets its own world. A row with a message must yield
// exactly one report, and a row without one must yield none.
void CheckRows(const std::vector<InspectRow>& rows)
{
    ReportRecorder recorder;
    for (const InspectRow& r : rows) {
        SCOPED_TRACE(std::string(r.id) + ": " + Utf8(r.line));
        SetWorld(r.world);
        recorder.clear();
        // 7 is no digit a row expects, so an answer that is written on a refusal, or left
        // unwritten on an inspected line, shows up in the comparison.
        InspectionResult result = {7, 7, 7};
        int inspected = InspectLine(TestContext(), r.line.c_str(), &result);
        if (std::string(r.answers) == "refused") {
            EXPECT_EQ(inspected, 0);
            EXPECT_EQ(Answers(result), "777"); // left unchanged
        } else {
            EXPECT_EQ(inspected, 1);
            EXPECT_EQ(Answers(result), r.answers);
        }
        if (r.message.empty()) {
            EXPECT_TRUE(recorder.reports().empty());
        } else {
            // A failed ASSERT returns from CheckRows, so the rows after it are not run; it also
            // keeps reports()[0] from being read when there is no report.
            ASSERT_EQ(recorder.reports().size(), 1u);
            EXPECT_EQ(Utf8(recorder.reports()[0].text), r.message);
            EXPECT_EQ(recorder.reports()[0].fatal, r.fatal);
        }
    }
}

const std::string EMPTY = "조사할 행이 비어 있습니다.";
std::string Missing(const char* name) { return std::string("토이우주에 없는 상수 \"") + name + "\"가\n사용되었습니다."; }
// Columns and rows count from 1 here but from 0 in Placed: objects at (0,1) and (2,0) are reported
// as (1,2) and (3,1).
std::string Twice(const char* name, int c1, int r1, int c2, int r2)
{
    char text[200];
    snprintf(text, sizeof text, "\n상수기호 %s가 (%d,%d)와 (%d,%d)에서\n이중으로 사용되었습니다.", name, c1, r1, c2, r2);
    return text;
}

TEST(Inspect, AnswersForLinesThatAreInspected)
{
    const std::vector<Placed> named = {{0, 0, BIG_CIRCLE, NAME_A}, {3, 3, SMALL_SQUARE, NAME_C9}};
    // With no objects ∀ holds vacuously and ∃ fails, hence "111" and "110" for the empty world.
    CheckRows({
        {"sentence, true", named, Cp949("∃x 원(x)"), "111", "", 0},
        {"sentence, false", named, Cp949("∀x 원(x)"), "110", "", 0},
        {"free variable", named, Cp949("원(x)"), "100", "", 0},
        {"free after the scope", named, Cp949("(∀x 원(x) ∧ 작다(x))"), "100", "", 0},
        {"not well formed", named, Cp949("원(a"), "000", "", 0},
        {"not well formed, no constant", named, Cp949("원 ∧"), "000", "", 0},
        {"constants", named, Cp949("(원(a) ∧ 작다(c9))"), "111", "", 0},
        {"empty world, all", {}, Cp949("∀x 원(x)"), "111", "", 0},
        {"empty world, some", {}, Cp949("∃x 원(x)"), "110", "", 0},
        {"trailing CR LF", named, Cp949("원(a)\r\n"), "111", "", 0},
        // The label left behind in an emptied cell names nothing.
        {"label behind, object elsewhere", {{0, 0, KIND_EMPTY, NAME_A}, {5, 5, SMALL_SQUARE, NAME_A}},
         Cp949("사각형(a)"), "111", "", 0},
    });
}

// Rows with two faults fix the order of the checks: an unknown symbol is reported before a doubled
// name, a doubled name before a missing constant, and a missing constant before the line's form
// matters. Labels count only on occupied cells.
TEST(Inspect, RefusalsAndTheirMessages)
{
    const std::vector<Placed> named = {{0, 0, BIG_CIRCLE, NAME_A}};
    // Two objects named a at CellIndex 1 (column 0, row 1) and 16 (column 2, row 0).
    const std::vector<Placed> twiceA = {{0, 1, BIG_CIRCLE, NAME_A}, {2, 0, SMALL_SQUARE, NAME_A}};
    std::string tooMany;
    // One symbol more than the 128 a line may hold.
    for (int i = 0; i < 129; i++)
        tooMany += "x";
    // In the "first conflict" row the cells are scanned by index, column * 8 + row, not in the
    // order listed. b stands at 2 and 29, c9 at 14, 32 and 63; the second b at 29 comes before the
    // second c9 at 32, so b is reported.
    CheckRows({
        {"empty", named, "", "refused", EMPTY, 0},
        {"spaces", named, "    \t ", "refused", EMPTY, 0},
        {"no symbol", named, "x5", "refused", "2 자리의 \"5\"를 알 수 없습니다.", 0},
        {"no symbol before the world", twiceA, "5x", "refused", "1 자리의 \"5\"를 알 수 없습니다.", 0},
        {"too many symbols", named, tooMany, "refused", "한 행에 기호가 128개보다 많아 조사할 수 없습니다.", 0},
        {"constant not in the world", {}, Cp949("원(a)"), "refused", Missing("a"), 0},
        {"not well formed, constant missing", {}, Cp949("원(a"), "refused", Missing("a"), 0},
        {"only the first missing constant", named, Cp949("(원(c0) ∧ 원(b))"), "refused", Missing("c0"), 0},
        {"name twice", twiceA, Cp949("원(a)"), "refused", Twice("a", 1, 2, 3, 1), 0},
        {"name twice, sentence without it", twiceA, Cp949("∀x 원(x)"), "refused", Twice("a", 1, 2, 3, 1), 0},
        {"name twice, not well formed", twiceA, Cp949("원("), "refused", Twice("a", 1, 2, 3, 1), 0},
        {"name twice before missing constant", twiceA, Cp949("원(b)"), "refused", Twice("a", 1, 2, 3, 1), 0},
        {"first conflict in the scan",
         {{7, 7, MID_CIRCLE, NAME_C9}, {4, 0, MID_CIRCLE, NAME_C9}, {1, 6, MID_CIRCLE, NAME_C9},
          {0, 2, MID_CIRCLE, NAME_B}, {3, 5, MID_CIRCLE, NAME_B}},
         Cp949("원(x)"), "refused", Twice("b", 1, 3, 4, 6), 0},
        {"label behind does not count twice", {{0, 1, KIND_EMPTY, NAME_A}, {2, 0, SMALL_SQUARE, NAME_A}},
         Cp949("사각형(a)"), "111", "", 0},
        {"label behind only", {{0, 1, KIND_EMPTY, NAME_D}}, Cp949("원(d)"), "refused", Missing("d"), 0},
        {"impossible label", {{3, 2, MID_CIRCLE, 16}}, Cp949("∀x 원(x)"), "refused", "label=16 is impossible.", 1},
        {"negative label", {{3, 2, MID_CIRCLE, -2}}, Cp949("∀x 원(x)"), "refused", "label=-2 is impossible.", 1},
        {"impossible label in an empty cell", {{3, 2, KIND_EMPTY, 99}}, Cp949("∀x 원(x)"), "111", "", 0},
    });
}

// A line with free variables or no tree is never evaluated.
TEST(Inspect, OnlySentencesAreEvaluated)
{
    ReportRecorder recorder;
    SetWorld({{0, 0, BIG_CIRCLE, NAME_A}});
    // x is free in the first, the second lacks its closing parenthesis, and y is free in the third
    // although its ∃x part is closed.
    const char* lines[] = {"원(x)", "원(a", "(∃x 원(x) ∧ 작다(y))"};
    for (const char* line : lines) {
        InspectionResult result;
        // The counter runs on across lines, so only its change during this call is compared.
        unsigned long long before = TestContext().semValCalls;
        ASSERT_EQ(InspectLine(TestContext(), Cp949(line).c_str(), &result), 1) << line;
        EXPECT_EQ(TestContext().semValCalls, before) << line;
    }
}

// The derived tables describe the world as the last inspection found it.
TEST(Inspect, BindConstantsRebuildsTheTablesFromTheWorld)
{
    ReportRecorder recorder;
    // Listed out of cell order on purpose of the check below: the cells are 63, 5, 1 and 24, and
    // cell 1 is empty, so the occupied list must come out as 5, 24, 63.
    SetWorld({{7, 7, MID_CIRCLE, NAME_E}, {0, 5, BIG_SQUARE, NAME_NONE}, {0, 1, KIND_EMPTY, NAME_B},
              {3, 0, SMALL_TRIANGLE, NAME_C0}});
    int tokens[] = {SYM_E, SYM_C0};
    ASSERT_EQ(BindConstants(TestContext(), tokens, 2), 1);
    ASSERT_EQ(TestContext().occupied.count, 3);
    EXPECT_EQ(TestContext().occupied.cells[0], 5);
    EXPECT_EQ(TestContext().occupied.cells[1], 24);
    EXPECT_EQ(TestContext().occupied.cells[2], 63);
    // Starts at 1 because label 0 marks an object without a name.
    for (int label = 1; label <= LABEL_MAX; label++) {
        CellIndex expected = label == NAME_E ? 63 : label == NAME_C0 ? 24 : NO_CELL;
        EXPECT_EQ(TestContext().binding[label], expected) << label;
    }
    EXPECT_EQ(ConstantInWorld(TestContext().world, SYM_E), 1);
    EXPECT_EQ(ConstantInWorld(TestContext().world, SYM_B), 0); // only an empty cell holds b
    EXPECT_EQ(ConstantInWorld(TestContext().world, SYM_A), 0);
    EXPECT_EQ(ConstantInWorld(TestContext().world, SYM_X), 0); // no constant at all

    // With the grid cleared, e's old binding to 63 must go. No tokens are passed, since e and c0
    // would now be missing constants.
    ClearGrid(TestContext().world);
    ASSERT_EQ(BindConstants(TestContext(), tokens, 0), 1);
    EXPECT_EQ(TestContext().occupied.count, 0);
    EXPECT_EQ(TestContext().binding[NAME_E], NO_CELL);
    EXPECT_TRUE(recorder.reports().empty());
}

// Every cell filled, every name used once: the largest world the grid holds.
TEST(Inspect, AFullBoard)
{
    ReportRecorder recorder;
    std::vector<Placed> full;
    // Kinds cycle through 1 to 9; labels 1 to 15 go to cells 0 to 14, which lie in columns 0 and
    // 1.
    for (int c = 0; c < GRID_CELLS; c++)
        full.push_back({CellColumn(c), CellRow(c), 1 + c % 9, c < 15 ? c + 1 : 0});
    SetWorld(full);
    InspectionResult result;
    // True for each x and y through the right-hand part: a＝a holds, and c9 stands in one of the
    // first two columns, so something is to its right.
    ASSERT_EQ(InspectLine(TestContext(), Cp949("∀x∃y (왼쪽(x,y) ∨ (a＝a ∧ ∃z 오른쪽(z,c9)))").c_str(), &result), 1);
    EXPECT_EQ(Answers(result), "111");
    // False because a full column holds eight objects: whichever x is chosen, another object in
    // its own column is neither x nor to the right of it.
    ASSERT_EQ(InspectLine(TestContext(), Cp949("∃x∀y (x＝y ∨ 왼쪽(x,y))").c_str(), &result), 1);
    EXPECT_EQ(Answers(result), "110");
    EXPECT_TRUE(recorder.reports().empty());
}

} // namespace

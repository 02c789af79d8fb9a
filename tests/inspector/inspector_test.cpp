// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the inspector panel hosted on its own: the table
// of its texts and buttons, the answers a student ticks, what 확인 marks, the
// header for the current line, and where the focus goes. The line under the
// caret is written straight into CurrentLine; the world is set cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "panel_host.h"
#include "reports.h"
#include "tests/support/inspector_buttons.h"
#include "panels/document_context.h"

namespace {

// Lines of the lesson, cp949.
#define ALL_CIRCLES_LARGE "\xA2\xA3" "x (" "\xBF\xF8" "(x) " "\xA1\xE6" " " "\xC5\xA9\xB4\xD9" "(x))" /* ∀x (원(x) → 크다(x)) */
#define CIRCLE_X "\xBF\xF8" "(x)"                   /* 원(x) */
#define CIRCLE_A_UNCLOSED "\xBF\xF8" "(a"           /* 원(a */
#define SMALL_A "\xC0\xDB\xB4\xD9" "(a)"            /* 작다(a) */
#define CIRCLE_C "\xBF\xF8" "(c)"                   /* 원(c) */
#define CIRCLE_A "\xBF\xF8" "(a)"                   /* 원(a) */

constexpr int YES = 1, NO = 0;
constexpr int M = VERDICT_MATCHES, D = VERDICT_DIFFERS, N = VERDICT_NONE;

// Large circles a (column 0, row 1) and b (column 2, row 0); with
// `secondA` the one at column 2 is named a as well.
void BuildWorld(int secondA) {
    ClearGrid(RurAvezo);
    RurAvezo[MakeCellIndex(0, 1)] = Cell{1, 1};
    RurAvezo[MakeCellIndex(2, 0)] = Cell{1, (int16_t)(secondA ? 1 : 2)};
}

class InspectorPanel : public ::testing::Test {
protected:
    PanelHost host;
    FontCell cell{};
    void SetUp() override {
        BuildWorld(0);
        CurrentLine[0] = 0;
        host.Open("ChildInspector", 2, 0, 333, 342, 167);
        cell = MeasurePanelCell(host.panel);
    }
    void TearDown() override { host.Close(); }

    WindowHandle Button(int id) { return GetChildWindow(host.panel, id); }
    void Press(int id) { PressInspectorButton(host.panel, id); }
    void Tick(const int answers[3]) { TickInspectorAnswers(host.panel, answers); }
    int ClientWidth() { return GetClientRect(host.panel).right; }
    int LeftEdge(int headerLength) { return (ClientWidth() - (headerLength + 6) * cell.width) / 2; }
    // The first cell of question q's mark: ink only for "O.K.".
    Rect MarkFirstCell(int q, int headerLength) {
        int x = LeftEdge(headerLength) + 19 * cell.width, y = (5 + 2 * q) * cell.height;
        return Rect{x, y, x + cell.width, y + cell.height};
    }
    Rect MarkSecondCell(int q, int headerLength) {
        Rect r = MarkFirstCell(q, headerLength);
        return Rect{r.right, r.top, r.right + cell.width, r.bottom};
    }
};

TEST_F(InspectorPanel, StartsWithNoTickedAndEveryMarkAQuestion) {
    for (int q = 0; q < 3; q++) {
        EXPECT_EQ(InspectorVerdict(q), VERDICT_NONE) << q;
        EXPECT_EQ(GetButtonCheck(Button(2 * q)), 0) << q;
        EXPECT_EQ(GetButtonCheck(Button(2 * q + 1)), 1) << q;
        // " ?": a blank first cell, ink in the second. The header of line 0 has 24 bytes.
        EXPECT_FALSE(HasDarkPixel(host.panel, MarkFirstCell(q, 24))) << q;
        EXPECT_TRUE(HasDarkPixel(host.panel, MarkSecondCell(q, 24))) << q;
    }
}

TEST_F(InspectorPanel, ButtonsStandWhereTheTableSays) {
    const int cw = cell.width, ch = cell.height, x0 = LeftEdge(24);
    struct Place {
        int id, x, y, width, height;
    } places[] = {
        /* id  x             y              width   height */
        {0, x0 + 7 * cw, 5 * ch, 2 * cw, ch},   /* 문법 Yes */
        {1, x0 + 13 * cw, 5 * ch, 2 * cw, ch},  /* 문법 No */
        {2, x0 + 7 * cw, 7 * ch, 2 * cw, ch},   /* 문장 Yes */
        {3, x0 + 13 * cw, 7 * ch, 2 * cw, ch},  /* 문장 No */
        {4, x0 + 7 * cw, 9 * ch, 2 * cw, ch},   /* 참 Yes */
        {5, x0 + 13 * cw, 9 * ch, 2 * cw, ch},  /* 참 No */
        {6, x0 + 26 * cw, (15 * ch) / 2, 9 * cw, (11 * ch) / 4}, /* 확인 */
    };
    for (const Place& p : places) {
        Rect r = TestWindowRect(Button(p.id));
        EXPECT_EQ(r.left, p.x) << p.id;
        EXPECT_EQ(r.top, p.y) << p.id;
        EXPECT_EQ(r.right - r.left, p.width) << p.id;
        EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
    }
    char text[32] = "";
    GetWindowCaption(Button(6), text, sizeof text);
    EXPECT_STREQ(text, "\xC8\xAE\xC0\xCE"); /* 확인 */
}

// A student's ticks and 확인 on one line: what the panel marks, what it
// reports, and whether the focus went back to the editor.
struct InspectionCase {
    const char* name;
    const char* line;
    int secondA; // the world has two objects named a
    int answers[3];
    int verdicts[3];
    const char* report; // null: nothing reported
};
const InspectionCase InspectionCases[] = {
    /* name                line                secondA  answers       verdicts   report */
    {"true_all_yes", ALL_CIRCLES_LARGE, 0, {YES, YES, YES}, {M, M, M}, nullptr},
    {"true_yes_no_no", ALL_CIRCLES_LARGE, 0, {YES, NO, NO}, {M, D, D}, nullptr},
    {"open_formula", CIRCLE_X, 0, {YES, NO, NO}, {M, M, M}, nullptr},
    {"open_formula_all_yes", CIRCLE_X, 0, {YES, YES, YES}, {M, D, D}, nullptr},
    {"not_well_formed", CIRCLE_A_UNCLOSED, 0, {NO, NO, NO}, {M, M, M}, nullptr},
    {"false_sentence", SMALL_A, 0, {YES, YES, YES}, {M, M, D}, nullptr},
    {"empty_line", "", 0, {YES, YES, YES}, {N, N, N}, EMPTY_LINE_REPORT},
    {"blank_line", "   ", 0, {NO, NO, NO}, {N, N, N}, EMPTY_LINE_REPORT},
    {"constant_no_object_bears", CIRCLE_C, 0, {YES, YES, NO}, {N, N, N}, NO_OBJECT_C_REPORT},
    {"name_on_two_objects", CIRCLE_A, 1, {YES, YES, YES}, {N, N, N}, TWO_A_REPORT},
    {"two_names_stop_any_line", CIRCLE_A_UNCLOSED, 1, {NO, NO, NO}, {N, N, N}, TWO_A_REPORT},
};

class InspectorConfirm : public InspectorPanel, public ::testing::WithParamInterface<InspectionCase> {};

// The pixels of a client rectangle, row by row.
std::vector<unsigned> Picture(WindowHandle window, Rect r) {
    std::vector<unsigned> pixels;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) pixels.push_back(TestPixel(window, x, y));
    return pixels;
}

TEST_P(InspectorConfirm, MarksTheAnswers) {
    const InspectionCase& c = GetParam();
    // At start every row shows " ?": the second cell of row 0 is what "?" looks like.
    const std::vector<unsigned> question = Picture(host.panel, MarkSecondCell(0, 24));
    BuildWorld(c.secondA);
    std::strcpy(CurrentLine, c.line);
    Tick(c.answers);
    SetFocus(host.host);
    Press(6);
    for (int q = 0; q < 3; q++) {
        EXPECT_EQ(InspectorVerdict(q), c.verdicts[q]) << q;
        // The tick stays where the student put it.
        EXPECT_EQ(GetButtonCheck(Button(2 * q)), c.answers[q]) << q;
        EXPECT_EQ(GetButtonCheck(Button(2 * q + 1)), 1 - c.answers[q]) << q;
        // "O.K." puts ink in the first cell of the mark; " X" and " ?" do not.
        EXPECT_EQ(HasDarkPixel(host.panel, MarkFirstCell(q, 24)), c.verdicts[q] == M) << q;
        // "O.K." is four characters long, the other marks two.
        Rect fourth = MarkFirstCell(q, 24);
        fourth.left += 3 * cell.width;
        fourth.right += 3 * cell.width;
        EXPECT_EQ(HasDarkPixel(host.panel, fourth), c.verdicts[q] == M) << q;
        // " ?" and " X" differ in their second cell.
        EXPECT_EQ(Picture(host.panel, MarkSecondCell(q, 24)) == question, c.verdicts[q] == N) << q;
    }
    if (c.report) {
        ASSERT_EQ(RecordedReports.size(), 1u);
        EXPECT_EQ(RecordedReports[0], c.report);
        EXPECT_NE(GetFocus(), FormulaWindow);
    } else {
        EXPECT_TRUE(RecordedReports.empty());
        EXPECT_EQ(GetFocus(), FormulaWindow);
    }
}
INSTANTIATE_TEST_SUITE_P(Lines, InspectorConfirm, ::testing::ValuesIn(InspectionCases),
                         [](const ::testing::TestParamInfo<InspectionCase>& info) { return info.param.name; });

TEST_F(InspectorPanel, AnyAnswerClickWithdrawsEveryMark) {
    std::strcpy(CurrentLine, ALL_CIRCLES_LARGE);
    const int yes[3] = {YES, YES, YES};
    for (int id = 0; id < 6; id++) {
        Tick(yes);
        Press(6);
        ASSERT_EQ(InspectorVerdict(0), VERDICT_MATCHES) << id;
        // Also the button that already carries the mark (the even ids).
        Press(id);
        for (int q = 0; q < 3; q++) {
            EXPECT_EQ(InspectorVerdict(q), VERDICT_NONE) << id << " " << q;
            EXPECT_FALSE(HasDarkPixel(host.panel, MarkFirstCell(q, 24))) << id << " " << q;
        }
        EXPECT_EQ(GetButtonCheck(Button(id)), 1) << id;
        EXPECT_EQ(GetButtonCheck(Button(id % 2 ? id - 1 : id + 1)), 0) << id;
    }
}

TEST_F(InspectorPanel, FailedConfirmWithdrawsEarlierMarks) {
    std::strcpy(CurrentLine, ALL_CIRCLES_LARGE);
    const int yes[3] = {YES, YES, YES};
    Tick(yes);
    Press(6);
    ASSERT_EQ(InspectorVerdict(2), VERDICT_MATCHES);
    CurrentLine[0] = 0;
    Press(6);
    for (int q = 0; q < 3; q++) EXPECT_EQ(InspectorVerdict(q), VERDICT_NONE) << q;
    // A later change of line leaves marks and ticks alone.
    std::strcpy(CurrentLine, ALL_CIRCLES_LARGE);
    Press(6);
    SendMessage(host.panel, MSG_CURRENT_LINE, 3, 0);
    for (int q = 0; q < 3; q++) {
        EXPECT_EQ(InspectorVerdict(q), VERDICT_MATCHES) << q;
        EXPECT_EQ(GetButtonCheck(Button(2 * q)), 1) << q;
    }
}

// The ink of the header band, from the header's top to the rule's foot.
struct Span {
    int left, right; // first and last inked column, -1 when none
};
Span HeaderInk(WindowHandle panel, int ch, int width) {
    Span s{-1, -1};
    for (int x = 0; x < width; x++)
        if (HasDarkPixel(panel, Rect{x, ch, x + 1, 2 * ch + 4})) {
            if (s.left < 0) s.left = x;
            s.right = x;
        }
    return s;
}

TEST_F(InspectorPanel, HeaderFollowsTheCurrentLine) {
    // Line 7: 24 bytes; line 12: 25. The header and its rule start at x0.
    const struct {
        int line, length;
    } lines[] = {{7, 24}, {9, 24}, {10, 25}, {12, 25}};
    Rect before = TestWindowRect(Button(0));
    for (const auto& l : lines) {
        SendMessage(host.panel, MSG_CURRENT_LINE, (WParam)l.line, 0);
        Span ink = HeaderInk(host.panel, cell.height, ClientWidth());
        int x0 = LeftEdge(l.length);
        EXPECT_NEAR(ink.left, x0, 1) << l.line;
        // The header's full stop ends the ink, inside its last cell.
        EXPECT_GE(ink.right, x0 + (l.length - 1) * cell.width) << l.line;
        EXPECT_LT(ink.right, x0 + l.length * cell.width) << l.line;
    }
    // The buttons wait for the next resize to follow the longer header.
    Rect after = TestWindowRect(Button(0));
    EXPECT_EQ(after.left, before.left);
    MoveWindow(host.panel, 0, 333, 342, 168, 1);
    ProcessPendingEvents();
    EXPECT_EQ(TestWindowRect(Button(0)).left, LeftEdge(25) + 7 * cell.width);
    EXPECT_EQ(TestWindowRect(Button(6)).left, LeftEdge(25) + 27 * cell.width);
}

// "O.K." marks, then the line number gains or loses a digit (the block's
// left edge moves by half a cell) and 확인 replaces them with shorter marks:
// " ?" when the line cannot be inspected (a name no object bears), " X"
// when every answer is wrong. Each row's ink is then that of the new mark
// alone, in its cells at the new edge: nothing of "O.K." is left beside it.
TEST_F(InspectorPanel, AShorterMarkLeavesNothingOfTheOldBesideIt) {
    const struct {
        const char* name;
        int from, to;       // the line numbers before and after
        const char* line;   // inspected by the second 확인
        int answers[3];     // ticked before it
        int verdict;        // the mark it gives
    } cases[] = {
        {"refused, 9 to 10", 9, 10, CIRCLE_C, {YES, YES, YES}, N},
        {"refused, 10 to 9", 10, 9, CIRCLE_C, {YES, YES, YES}, N},
        {"all wrong, 9 to 10", 9, 10, ALL_CIRCLES_LARGE, {NO, NO, NO}, D},
        {"refused, same line", 4, 4, CIRCLE_C, {YES, YES, YES}, N},
    };
    const int yes[3] = {YES, YES, YES};
    for (const auto& c : cases) {
        SendMessage(host.panel, MSG_CURRENT_LINE, (WParam)c.from, 0);
        std::strcpy(CurrentLine, ALL_CIRCLES_LARGE);
        Tick(yes);
        Press(6);
        ASSERT_EQ(InspectorVerdict(0), M) << c.name;
        SendMessage(host.panel, MSG_CURRENT_LINE, (WParam)c.to, 0);
        std::strcpy(CurrentLine, c.line);
        Tick(c.answers);
        Press(6);
        RecordedReports.clear();
        int before = LeftEdge(c.from >= 10 ? 25 : 24), after = LeftEdge(c.to >= 10 ? 25 : 24);
        // The new mark's two cells; the old one's four, wherever they were.
        int inkLeft = after + 19 * cell.width, inkRight = after + 21 * cell.width;
        int scanLeft = std::min(before, after) + 18 * cell.width, scanRight = std::max(before, after) + 24 * cell.width;
        for (int q = 0; q < 3; q++) {
            ASSERT_EQ(InspectorVerdict(q), c.verdict) << c.name << " " << q;
            int top = (5 + 2 * q) * cell.height;
            EXPECT_TRUE(HasDarkPixel(host.panel, Rect{inkLeft, top, inkRight, top + cell.height})) << c.name << " " << q;
            for (int x = scanLeft; x < scanRight; x++) {
                if (x >= inkLeft && x < inkRight) continue;
                EXPECT_FALSE(HasDarkPixel(host.panel, Rect{x, top, x + 1, top + cell.height}))
                    << c.name << ", row " << q << ": ink at x " << x << ", outside the new mark's cells " << inkLeft
                    << " to " << inkRight;
            }
        }
    }
}

TEST_F(InspectorPanel, NarrowPanelCutsTheBlockOffAtTheLeft) {
    MoveWindow(host.panel, 0, 333, 100, 167, 1);
    ProcessPendingEvents();
    int x0 = LeftEdge(24);
    ASSERT_LT(x0, 0);
    EXPECT_EQ(TestWindowRect(Button(0)).left, x0 + 7 * cell.width);
    EXPECT_EQ(TestWindowRect(Button(1)).left, x0 + 13 * cell.width);
}

} // namespace

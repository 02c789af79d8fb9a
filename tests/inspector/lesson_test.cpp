// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is a student's lesson in the whole program, through
// the real event path: the program starts on a document whose world holds
// large circles named a and b, the student types lines by clicking the
// symbol keyboard (and the space bar), ticks Yes or No for 문법, 문장 and 참,
// presses 확인 and reads the three marks, or the box that says why the line
// could not be inspected.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/world.h"
#include "panels/editor_model.h"
#include "panels/font.h"
#include "panels/inspector.h"
#include "tests/support/app_fixture.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/panel_cell.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_output.h"

#include "reports.h"

namespace {

// Where the student clicks each key of the symbol keyboard: its middle.
struct KeyPlace {
    const char* label;
    int x, y;
};
const KeyPlace KeyPlaces[] = {
    /* label                          x    y */
    {"\xBF\xF8", 50, 35},             /* 원 */
    {"\xC5\xA9\xB4\xD9", 50, 65},     /* 크다 */
    {"\xC0\xDB\xB4\xD9", 160, 65},    /* 작다 */
    {"Del", 215, 35},
    {"Backspc", 265, 35},
    {"Enter", 275, 95},
    {"\xA1\xE6", 160, 125},           /* → */
    {"\xA2\xA3", 240, 125},           /* ∀ */
    {"a", 85, 155},
    {"b", 110, 155},
    {"c", 135, 155},
    {"(", 160, 155},
    {")", 210, 155},
    {"x", 235, 155},
};

#define ALL_CIRCLES_LARGE "\xA2\xA3" "x (" "\xBF\xF8" "(x) " "\xA1\xE6" " " "\xC5\xA9\xB4\xD9" "(x))" /* ∀x (원(x) → 크다(x)) */

// What the student types: key labels, " " for the space bar.
const std::vector<const char*> TYPE_ALL_CIRCLES_LARGE = {
    "\xA2\xA3", "x", " ", "(", "\xBF\xF8", "(", "x", ")", " ", "\xA1\xE6", " ", "\xC5\xA9\xB4\xD9", "(", "x", ")", ")"};

constexpr int YES = 1, NO = 0;
constexpr int M = VERDICT_MATCHES, D = VERDICT_DIFFERS, N = VERDICT_NONE;

// A .sem document of one empty line: large circles a at (column 0, row 1)
// and b at (column 2, row 0); with secondA the second one is named a too.
std::string WriteDocument(const ScratchFolder& folder, int secondA) {
    std::string path = folder / (secondA ? "two-a.sem" : "lesson.sem");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "";
    std::fputs("** Editing this file is not recommended. **\r\n\r\n**\r\n", f);
    for (int cell = 0; cell < GRID_CELLS; cell++) {
        int kind = 0, label = 0;
        if (cell == MakeCellIndex(0, 1)) kind = 1, label = 1;
        if (cell == MakeCellIndex(2, 0)) kind = 1, label = secondA ? 1 : 2;
        std::fprintf(f, " %2d %2d\r\n", kind, label);
    }
    std::fclose(f);
    return path;
}

class Lesson : public QuilloApp {
protected:
    ScratchFolder folder{"quillo-lesson"};
    void StartLesson(int secondA = 0) {
        std::string path = WriteDocument(folder, secondA);
        ASSERT_FALSE(path.empty());
        Start(path.c_str());
        TestTakeBoxes();
    }

    void ClickKey(const char* label) {
        if (std::strcmp(label, " ") == 0) {
            TestType(" ");
        } else {
            const KeyPlace* place = nullptr;
            for (const KeyPlace& k : KeyPlaces)
                if (std::strcmp(k.label, label) == 0) place = &k;
            ASSERT_NE(place, nullptr) << label;
            TestMouseClick(KeyboardWindow, MOUSE_LBUTTON, place->x, place->y);
        }
        ProcessPendingEvents();
    }
    void TypeByKeys(const std::vector<const char*>& keys) {
        for (const char* k : keys) ClickKey(k);
    }

    void Press(int id) { PressInspectorButton(InspectorWindow, id); }
    void Tick(const int answers[3]) { TickInspectorAnswers(InspectorWindow, answers); }
    void ExpectMarks(int a, int b, int c) {
        EXPECT_EQ(InspectorVerdict(0), a);
        EXPECT_EQ(InspectorVerdict(1), b);
        EXPECT_EQ(InspectorVerdict(2), c);
    }
};

TEST_F(Lesson, TrueSentenceAnsweredYesYesYesThenYesNoNo) {
    StartLesson();
    ExpectMarks(N, N, N);
    TypeByKeys(TYPE_ALL_CIRCLES_LARGE);
    ASSERT_STREQ(CurrentLine, ALL_CIRCLES_LARGE);

    const int yesYesYes[3] = {YES, YES, YES};
    Tick(yesYesYes);
    Press(6);
    ExpectMarks(M, M, M);
    EXPECT_TRUE(TestTakeBoxes().empty());
    // The caret is back in the editor, and typing goes on there.
    EXPECT_EQ(GetFocus(), FormulaWindow);
    WindowHandle caretWindow = nullptr;
    Rect caret{};
    EXPECT_TRUE(TestCaretVisible(&caretWindow, &caret));
    EXPECT_EQ(caretWindow, FormulaWindow);
    EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath("quillo-inspection.png").c_str()), 1);

    // Changing the answer to 문장 withdraws every mark at once.
    Press(3);
    ExpectMarks(N, N, N);
    Press(5);
    Press(6);
    ExpectMarks(M, D, D);
}

// One line typed on the keyboard, the student's ticks, the marks after 확인
// and the box shown, if any.
struct LessonCase {
    const char* name;
    std::vector<const char*> keys;
    int secondA;
    int answers[3];
    int marks[3];
    const char* box;
};
const LessonCase LessonCases[] = {
    {"open_formula", {"\xBF\xF8", "(", "x", ")"}, 0, {YES, NO, NO}, {M, M, M}, nullptr},           /* 원(x) */
    {"false_sentence", {"\xC0\xDB\xB4\xD9", "(", "b", ")"}, 0, {YES, YES, YES}, {M, M, D}, nullptr}, /* 작다(b) */
    {"not_well_formed", {"\xBF\xF8", "(", "a"}, 0, {NO, YES, NO}, {M, D, M}, nullptr},             /* 원(a */
    {"empty_line", {}, 0, {YES, YES, YES}, {N, N, N}, EMPTY_LINE_REPORT},
    {"constant_no_object_bears", {"\xBF\xF8", "(", "c", ")"}, 0, {YES, YES, YES}, {N, N, N}, NO_OBJECT_C_REPORT},
    {"name_on_two_objects", {"\xBF\xF8", "(", "a", ")"}, 1, {YES, YES, YES}, {N, N, N}, TWO_A_REPORT},
};

class LessonLine : public Lesson, public ::testing::WithParamInterface<LessonCase> {};

TEST_P(LessonLine, MarksOrExplains) {
    const LessonCase& c = GetParam();
    StartLesson(c.secondA);
    // A first inspection leaves marks for the failed ones to withdraw.
    TypeByKeys(TYPE_ALL_CIRCLES_LARGE);
    ClickKey("Enter");
    ASSERT_EQ(CaretRow, 1);
    TypeByKeys(c.keys);
    Tick(c.answers);
    ClickKey("\xA1\xE6"); // a stray → typed and taken back with Backspc
    ClickKey("Backspc");
    Press(6);
    ExpectMarks(c.marks[0], c.marks[1], c.marks[2]);
    std::vector<TestBox> boxes = TestTakeBoxes();
    if (c.box) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].caption, "Quillo");
        EXPECT_EQ(boxes[0].style & BOX_ICON_WARNING, (unsigned)BOX_ICON_WARNING);
        EXPECT_NE(GetFocus(), FormulaWindow);
    } else {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(GetFocus(), FormulaWindow);
    }
    EXPECT_TRUE(ProgramRunning());
}
INSTANTIATE_TEST_SUITE_P(Lines, LessonLine, ::testing::ValuesIn(LessonCases),
                         [](const ::testing::TestParamInfo<LessonCase>& info) { return info.param.name; });

TEST_F(Lesson, ShiftWithDelOrBackspcRemovesTheLine) {
    StartLesson();
    TypeByKeys({"\xBF\xF8", "(", "a", ")"});
    ClickKey("Enter");
    TypeByKeys({"\xBF\xF8", "(", "b", ")"});
    ASSERT_EQ(CaretRow, 1);
    TestHoldShift(1);
    ClickKey("Del");
    TestHoldShift(0);
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_STREQ(CurrentLine, "\xBF\xF8" "(a)");
    // Backspc with Shift, past column 0: the whole line goes too.
    TestHoldShift(1);
    ClickKey("Backspc");
    TestHoldShift(0);
    EXPECT_STREQ(CurrentLine, "");
    // Without Shift, Backspc takes one character.
    TypeByKeys({"\xBF\xF8", "(", "a", ")"});
    ClickKey("Backspc");
    EXPECT_STREQ(CurrentLine, "\xBF\xF8" "(a");
}

// The inspector's header band, from the header's top to the column heads.
std::vector<unsigned> HeaderPicture() {
    FontCell cell = MeasurePanelCell(InspectorWindow);
    std::vector<unsigned> pixels;
    Rect client = GetClientRect(InspectorWindow);
    for (int y = cell.height; y < 3 * cell.height; y++)
        for (int x = 0; x < client.right; x++) pixels.push_back(TestPixel(InspectorWindow, x, y));
    return pixels;
}

TEST_F(Lesson, HeaderFollowsTheEditorsCurrentLine) {
    StartLesson();
    TypeByKeys({"\xBF\xF8", "(", "a", ")"});
    const std::vector<unsigned> lineOne = HeaderPicture();
    const int yes[3] = {YES, YES, YES};
    Tick(yes);
    Press(6);
    ExpectMarks(M, M, M);
    ClickKey("Enter");
    EXPECT_NE(HeaderPicture(), lineOne);
    // The marks stay with the line they were given for until the next change.
    ExpectMarks(M, M, M);
    TestKey(KEY_UP, 0, "");
    ProcessPendingEvents();
    ASSERT_EQ(CaretRow, 0);
    EXPECT_EQ(HeaderPicture(), lineOne);
}

} // namespace

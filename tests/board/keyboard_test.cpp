// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the board by keyboard, inside the whole program:
// each key of the board's table does what the mouse action it stands for
// does (the same board afterwards, the same beep, the same pop-up at the
// same place), and is one step that 되돌리기 takes back. Then a whole lesson
// with keys only: F6 to the board, a world built by keys, lines typed (a
// predicate from 기호 넣기), F6 to the inspector, answers ticked with Tab and
// Space, 확인. The symbol keyboard passes a focus it is given on to the editor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/edit_history.h"
#include "panels/editor_model.h"
#include "panels/inspector.h"
#include "panels/keyboard.h"
#include "resources/ruravezo_menu.h"
#include "tests/board/mouse_world.h"
#include "tests/support/app_fixture.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/test_output.h"
#include "panels/document_context.h"

namespace {

using mouse_world::At;
using mouse_world::BESIDE;
using mouse_world::Slot;
using mouse_world::Square;

struct Press {
    int key, modifiers;
};

// The board every case starts from: a medium circle a at (1, 1), a large
// square at (3, 2), a small triangle at (5, 5).
void SetStartBoard()
{
    ClearGrid(RurAvezo);
    RurAvezo[MakeCellIndex(1, 1)] = Cell{MakeKind(SHAPE_CIRCLE, SIZE_MEDIUM), 1};
    RurAvezo[MakeCellIndex(3, 2)] = Cell{MakeKind(SHAPE_SQUARE, SIZE_LARGE), 0};
    RurAvezo[MakeCellIndex(5, 5)] = Cell{MakeKind(SHAPE_TRIANGLE, SIZE_SMALL), 0};
    StartEditHistory();
    InvalidateRect(RurAvezoWindow, nullptr, 1);
    ProcessPendingEvents();
}

std::vector<Cell> Board()
{
    std::vector<Cell> cells(RurAvezo.cells, RurAvezo.cells + GRID_CELLS);
    for (Cell& c : cells)
        if (c.kind == KIND_EMPTY)
            c.label = 0; // an empty square's label means nothing
    return cells;
}

bool SameBoard(const std::vector<Cell>& a, const std::vector<Cell>& b)
{
    for (int i = 0; i < GRID_CELLS; i++)
        if (a[i].kind != b[i].kind || a[i].label != b[i].label)
            return false;
    return true;
}

void Drag(int button, At from, At to) { mouse_world::Drag(RurAvezoWindow, button, from, to); }
void RightClick(At at) { mouse_world::Click(RurAvezoWindow, MOUSE_RBUTTON, at); }

struct KeyCase {
    const char* name;
    int column, row;                    // where the arrows take the frame first
    std::vector<Press> keys;            // then these
    std::vector<int> popupAnswers;      // the pop-up's choices, for both runs
    std::function<void()> mouse;        // the mouse action the keys stand for
    int steps;                          // steps of the edit history the keys make
    int beeps = -1;                     // the keys' beeps, where they differ from the mouse's
};

const std::vector<KeyCase>& KeyCases()
{
    static const std::vector<KeyCase> cases = {
        {"1: a medium circle", 2, 4, {{'1', 0}}, {}, [] { Drag(MOUSE_LBUTTON, Slot(0), Square(2, 4)); }, 1},
        {"2: a medium square", 0, 7, {{'2', 0}}, {}, [] { Drag(MOUSE_LBUTTON, Slot(1), Square(0, 7)); }, 1},
        {"3: a medium triangle", 7, 0, {{'3', 0}}, {}, [] { Drag(MOUSE_LBUTTON, Slot(2), Square(7, 0)); }, 1},
        {"1 on an object: refused", 1, 1, {{'1', 0}}, {}, [] { Drag(MOUSE_LBUTTON, Slot(0), Square(1, 1)); }, 0},
        {"Delete: removed", 3, 2, {{KEY_DELETE, 0}}, {}, [] { Drag(MOUSE_LBUTTON, Square(3, 2), BESIDE); }, 1},
        {"+: medium to large", 1, 1, {{KEY_PLUS, 0}}, {CMD_SIZE_LARGE}, [] { RightClick(Square(1, 1)); }, 1},
        {"keypad +: small to medium", 5, 5, {{KEY_PLUS, TEST_KEY_KEYPAD}}, {CMD_SIZE_MEDIUM},
         [] { RightClick(Square(5, 5)); }, 1},
        {"-: large to medium", 3, 2, {{KEY_MINUS, 0}}, {CMD_SIZE_MEDIUM}, [] { RightClick(Square(3, 2)); }, 1},
        {"+ on a large one: nothing", 3, 2, {{KEY_PLUS, 0}}, {}, [] {}, 0, 1},
        {"- on a small one: nothing", 5, 5, {{KEY_MINUS, 0}}, {}, [] {}, 0, 1},
        {"B: named b", 3, 2, {{'B', 0}}, {CMD_LABEL_FIRST + 1}, [] { RightClick(Square(3, 2)); }, 1},
        {"E: named e over a", 1, 1, {{'E', 0}}, {CMD_LABEL_FIRST + 4}, [] { RightClick(Square(1, 1)); }, 1},
        {"N: the name taken away", 1, 1, {{'N', 0}}, {CMD_LABEL_ERASE}, [] { RightClick(Square(1, 1)); }, 1},
        {"A on an empty square: nothing", 4, 4, {{'A', 0}}, {}, [] { RightClick(Square(4, 4)); }, 0, 1},
        {"Space, arrows, Space: moved", 5, 5, {{KEY_SPACE, 0}, {KEY_RIGHT, 0}, {KEY_RIGHT, 0}, {KEY_DOWN, 0}, {KEY_SPACE, 0}},
         {}, [] { Drag(MOUSE_LBUTTON, Square(5, 5), Square(7, 6)); }, 1},
        {"Enter, arrows, Enter: moved", 1, 1, {{KEY_RETURN, 0}, {KEY_DOWN, 0}, {KEY_RETURN, 0}}, {},
         [] { Drag(MOUSE_LBUTTON, Square(1, 1), Square(1, 2)); }, 1},
        {"put down onto an object: back", 1, 1,
         {{KEY_SPACE, 0}, {KEY_RIGHT, 0}, {KEY_RIGHT, 0}, {KEY_DOWN, 0}, {KEY_SPACE, 0}}, {},
         [] { Drag(MOUSE_LBUTTON, Square(1, 1), Square(3, 2)); }, 0},
        {"Escape: put back", 1, 1, {{KEY_SPACE, 0}, {KEY_RIGHT, 0}, {KEY_ESCAPE, 0}}, {}, [] {}, 0, 0},
        {"Menu key: the pop-up", 5, 5, {{KEY_APPS, 0}}, {CMD_SIZE_LARGE}, [] { RightClick(Square(5, 5)); }, 1},
        {"Shift+F10: the pop-up", 3, 2, {{KEY_F10, ACCEL_SHIFT}}, {CMD_LABEL_FIRST + 14},
         [] { RightClick(Square(3, 2)); }, 1},
    };
    return cases;
}

class BoardKeys : public QuilloApp {
protected:
    // The program afresh with the start board, the focus on the board by F6
    // and the frame taken to (column, row) by the arrows.
    void Prepare(int column, int row)
    {
        Start();
        SetStartBoard();
        SetFocus(FormulaWindow);
        TestKey(KEY_F6, 0, "");
        ASSERT_EQ(GetFocus(), RurAvezoWindow);
        for (int c = 0; c < column; c++)
            TestKey(KEY_RIGHT, 0, "");
        for (int r = 0; r < row; r++)
            TestKey(KEY_DOWN, 0, "");
        ProcessPendingEvents();
    }
};

TEST_F(BoardKeys, EachKeyDoesWhatItsMouseActionDoesInOneStep)
{
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.name);
        // By keys.
        Prepare(c.column, c.row);
        std::vector<Cell> start = Board();
        int beeps = TestBeepCount();
        TestTakePopups();
        TestAnswerPopupMenus(c.popupAnswers);
        for (const Press& p : c.keys)
            TestKey(p.key, p.modifiers, "");
        ProcessPendingEvents();
        std::vector<Cell> byKeys = Board();
        int keyBeeps = TestBeepCount() - beeps;
        std::vector<TestPopup> keyPopups = TestTakePopups();
        EXPECT_EQ(UndoableSteps(), c.steps);
        EXPECT_EQ(SameBoard(byKeys, start), c.steps == 0);
        EXPECT_EQ(GetFocus(), RurAvezoWindow);
        // One 되돌리기 gives the start board back.
        TestKey('Z', ACCEL_CONTROL, "");
        ProcessPendingEvents();
        EXPECT_TRUE(SameBoard(Board(), start));
        StopProgram();

        // By the mouse.
        Prepare(0, 0);
        beeps = TestBeepCount();
        TestAnswerPopupMenus(c.popupAnswers);
        c.mouse();
        ProcessPendingEvents();
        EXPECT_TRUE(SameBoard(Board(), byKeys));
        // A pop-up the keys opened opens where the mouse opens it.
        std::vector<TestPopup> mousePopups = TestTakePopups();
        if (!keyPopups.empty()) {
            ASSERT_EQ(keyPopups.size(), mousePopups.size());
        }
        for (size_t i = 0; i < keyPopups.size(); i++) {
            EXPECT_EQ(keyPopups[i].screenX, mousePopups[i].screenX);
            EXPECT_EQ(keyPopups[i].screenY, mousePopups[i].screenY);
        }
        // A refusal beeps by keys as by the mouse; the keys beep also where
        // the mouse has nothing to act on (the keys' user may not see it).
        int mouseBeeps = TestBeepCount() - beeps;
        EXPECT_EQ(keyBeeps, c.beeps >= 0 ? c.beeps : mouseBeeps);
        StopProgram();
    }
}

// The frame: blue on the square in focus while the board has the focus,
// gone when the focus goes; the arrows stop at the board's edge with a beep.
TEST_F(BoardKeys, FrameShowsTheSquareInFocusOnly)
{
    const unsigned BLUE = 0x0040E0;
    Prepare(2, 3);
    // The frame's top-left, 3 pixels inside the square's grid lines.
    auto frameAt = [](int c, int r) { return TestPixel(RurAvezoWindow, 13 + 34 * c + 3, 13 + 34 * r + 3); };
    EXPECT_EQ(frameAt(2, 3), BLUE);
    EXPECT_NE(frameAt(2, 2), BLUE);
    TestKey(KEY_UP, 0, "");
    EXPECT_EQ(frameAt(2, 2), BLUE);
    EXPECT_NE(frameAt(2, 3), BLUE);
    int beeps = TestBeepCount();
    for (int i = 0; i < 3; i++)
        TestKey(KEY_UP, 0, "");
    EXPECT_EQ(TestBeepCount(), beeps + 1); // two steps to row 0, the third beeps
    EXPECT_EQ(frameAt(2, 0), BLUE);
    TestSavePng(MainWindow, TestOutputPath("board-keyboard-frame.png").c_str());
    TestKey(KEY_F6, ACCEL_SHIFT, "");
    ProcessPendingEvents();
    EXPECT_EQ(GetFocus(), FormulaWindow);
    EXPECT_NE(frameAt(2, 0), BLUE);
}

// F6 goes editor, board, inspector and round; Shift+F6 the other way; the
// symbol keyboard is never on the way.
TEST_F(BoardKeys, F6AndShiftF6GoRoundEditorBoardAndInspector)
{
    Start();
    SetFocus(FormulaWindow);
    WindowHandle firstAnswer = GetChildWindow(InspectorWindow, InspectorYes(0));
    const std::vector<std::pair<int, WindowHandle>> steps = {
        {0, RurAvezoWindow}, {0, firstAnswer}, {0, FormulaWindow}, {ACCEL_SHIFT, firstAnswer},
        {ACCEL_SHIFT, RurAvezoWindow}, {ACCEL_SHIFT, FormulaWindow},
    };
    for (const auto& [modifiers, expected] : steps) {
        TestKey(KEY_F6, modifiers, "");
        ProcessPendingEvents();
        EXPECT_EQ(GetFocus(), expected);
        EXPECT_NE(GetFocus(), KeyboardWindow);
    }
}

// The symbol keyboard takes no keys: a focus given to it (by a screen reader)
// goes on to the editor, from any panel, and typing goes on there.
TEST_F(BoardKeys, AFocusGivenToTheSymbolKeyboardGoesOnToTheEditor)
{
    Start();
    WindowHandle firstAnswer = GetChildWindow(InspectorWindow, InspectorYes(0));
    for (WindowHandle from : {FormulaWindow, RurAvezoWindow, firstAnswer}) {
        SetFocus(from);
        SetFocus(KeyboardWindow);
        ProcessPendingEvents();
        EXPECT_EQ(GetFocus(), FormulaWindow);
    }
    TestType("b");
    ProcessPendingEvents();
    EXPECT_STREQ(CurrentLine, "b");
}

// A whole lesson with keys only, through the real event path: nothing here
// clicks. The world: a large circle a, a medium triangle b moved one square
// right, a small square c; three lines, each inspected with its right
// answers ticked by Tab and Space in the inspector.
TEST_F(BoardKeys, AWholeLessonWithKeysOnly)
{
    auto keys = [](std::vector<Press> presses) {
        for (const Press& p : presses)
            TestKey(p.key, p.modifiers, "");
        ProcessPendingEvents();
    };
    Start();
    // The board.
    keys({{KEY_F6, 0}, {'1', 0}, {'A', 0}, {KEY_PLUS, 0}});                        // (0, 0)
    keys({{KEY_RIGHT, 0}, {KEY_RIGHT, 0}, {'3', 0}, {'B', 0}});                     // (2, 0)
    keys({{KEY_DOWN, 0}, {KEY_DOWN, 0}, {KEY_DOWN, 0}, {'2', 0}, {KEY_MINUS, 0}, {'C', 0}}); // (2, 3)
    keys({{KEY_UP, 0}, {KEY_UP, 0}, {KEY_UP, 0}, {KEY_SPACE, 0}, {KEY_RIGHT, 0}, {KEY_SPACE, 0}});
    EXPECT_EQ(RurAvezo[MakeCellIndex(0, 0)].kind, MakeKind(SHAPE_CIRCLE, SIZE_LARGE));
    EXPECT_EQ(RurAvezo[MakeCellIndex(0, 0)].label, 1);
    EXPECT_EQ(RurAvezo[MakeCellIndex(2, 0)].kind, KIND_EMPTY);
    EXPECT_EQ(RurAvezo[MakeCellIndex(3, 0)].kind, MakeKind(SHAPE_TRIANGLE, SIZE_MEDIUM));
    EXPECT_EQ(RurAvezo[MakeCellIndex(3, 0)].label, 2);
    EXPECT_EQ(RurAvezo[MakeCellIndex(2, 3)].kind, MakeKind(SHAPE_SQUARE, SIZE_SMALL));
    EXPECT_EQ(RurAvezo[MakeCellIndex(2, 3)].label, 3);

    // The lines, in the editor.
    keys({{KEY_F6, ACCEL_SHIFT}});
    ASSERT_EQ(GetFocus(), FormulaWindow);
    TestType("a = a\rb = c\ra = b\r");
    // 원(a): the predicate from 편집: 기호 넣기 (Ctrl+K), the pop-up answered in
    // the student's place, then typed on.
    TestAnswerPopupMenus({SymbolMenuCommand(9)}); // 원
    keys({{'K', ACCEL_CONTROL}});
    TestType("(a)");
    EXPECT_EQ(std::string(CurrentLine), "\xBF\xF8(a)"); // 원(a)
    for (int i = 0; i < 3; i++)
        keys({{KEY_UP, 0}});
    struct Line {
        int answers[3]; // 문법, 문장, 참: 1 Yes
    };
    const Line lines[] = {{{1, 1, 1}}, {{1, 1, 0}}, {{1, 1, 0}}, {{1, 1, 1}}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i + 1);
        if (i > 0)
            keys({{KEY_DOWN, 0}});
        EXPECT_EQ(CaretRow, i);
        // F6 twice: the board, then the inspector's first button (문법 Yes).
        keys({{KEY_F6, 0}, {KEY_F6, 0}});
        ASSERT_EQ(GetFocus(), GetChildWindow(InspectorWindow, InspectorYes(0)));
        for (int q = 0; q < 3; q++) {
            // On the question's Yes: Space ticks it, or Tab and Space its No.
            if (lines[i].answers[q])
                keys({{KEY_SPACE, 0}, {KEY_TAB, 0}, {KEY_TAB, 0}});
            else
                keys({{KEY_TAB, 0}, {KEY_SPACE, 0}, {KEY_TAB, 0}});
        }
        ASSERT_EQ(GetFocus(), GetChildWindow(InspectorWindow, INSPECTOR_CONFIRM));
        keys({{KEY_SPACE, 0}});
        for (int q = 0; q < 3; q++)
            EXPECT_EQ(InspectorVerdict(q), VERDICT_MATCHES) << q;
        EXPECT_EQ(GetFocus(), FormulaWindow); // 확인 gives the caret back
    }
    EXPECT_EQ(FormulaLines.count, 4);
    EXPECT_TRUE(TestTakeBoxes().empty());
    TestSavePng(MainWindow, TestOutputPath("keyboard-lesson.png").c_str());
}

} // namespace

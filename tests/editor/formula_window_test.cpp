// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the formula editor window hosted on its own, the
// way a student meets it: keys and characters go through the toolkit's real
// event path, clicks land on cells, and the results are read back from the
// text model and from the window's pixels. A recorder window stands in for
// the inspector and keeps every line number the editor sends it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "panels/editor_model.h"
#include "panels/font.h"
#include "panels/formula_window.h"
#include "panels/handles.h"
#include "panels/messages.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/host_window.h"
#include "tests/support/panel_cell.h"
#include "tests/support/test_output.h"

namespace {

// Symbol texts, cp949.
#define NOT "\xA1\xAD"                     /* ∼ */
#define FORALL "\xA2\xA3"                  /* ∀ */
#define EXISTS "\xA2\xA4"                  /* ∃ */
#define IMPLIES "\xA1\xE6"                 /* → */
#define AND "\xA1\xFC"                     /* ∧ */
#define EQUAL "\xA3\xBD"                   /* ＝ */
#define CIRCLE "\xBF\xF8"                  /* 원 */
#define SQUARE "\xBB\xE7\xB0\xA2\xC7\xFC"  /* 사각형 */
#define LARGE "\xC5\xA9\xB4\xD9"           /* 크다 */
#define BETWEEN "\xB0\xA1\xBF\xEE\xB5\xA5" /* 가운데 */

std::vector<int> ReportedLines; // every MSG_CURRENT_LINE, in order

MsgResult InspectorRecorderProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    if (message == MSG_CURRENT_LINE) {
        ReportedLines.push_back((int)wParam);
        return 0;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

void RegisterEditorClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    static const WindowClass classes[] = {
        {"ChildFormula", FormulaWindowProc, BRUSH_WHITE, nullptr, 0, nullptr},
        {"InspectorRecorder", InspectorRecorderProc, BRUSH_WHITE, nullptr, 0, nullptr},
    };
    for (const WindowClass& c : classes) RegisterWindowClass(&c);
}

int IsDark(unsigned pixel) {
    return (int)((pixel >> 16) & 0xFF) + (int)((pixel >> 8) & 0xFF) + (int)(pixel & 0xFF) < 3 * 128;
}

typedef std::vector<std::string> Lines;

// One scripted input: characters typed, a key, or a symbol-keyboard value.
enum StepKind { TYPE, KEY, SHIFT_KEY, KEYBOARD, SHIFT_KEYBOARD };
struct Step {
    StepKind kind;
    const char* text; // TYPE
    int value;        // KEY: KEY_*; KEYBOARD: character value 256..289
};

class EditorWindow : public testing::Test, protected HostWindow {
protected:
    WindowHandle editor = nullptr;
    int cellWidth = 0, rowHeight = 0;

    // The editor at 342 x `outerHeight` (a one-pixel border around the
    // client), a small recorder at the inspector's place.
    void Open(int outerHeight) {
        RegisterEditorClasses();
        ReportedLines.clear();
        ClearEditor();
        DocumentModified = 0;
        HostWindow::Open(420, 420, {"InspectorRecorder", 2, 0, 0, 380, 10, 10, &InspectorWindow},
                         {"ChildFormula", 1, STYLE_BORDER | STYLE_VSCROLL, 0, 0, 342, outerHeight, &FormulaWindow});
        editor = panel;
        MeasureCell();
        SetFocus(editor);
        ProcessPendingEvents();
        ReportedLines.clear();
    }
    void SetUp() override { Open(242); }
    void TearDown() override {
        Close();
        editor = nullptr;
    }

    void MeasureCell() {
        FontCell cell = MeasurePanelCell(editor);
        cellWidth = cell.width;
        rowHeight = cell.height;
    }

    void Run(const Step& s) {
        switch (s.kind) {
        case TYPE: TestType(s.text); break;
        case KEY: TestKey(s.value, 0, ""); break;
        case SHIFT_KEY: TestKey(s.value, ACCEL_SHIFT, s.text ? s.text : ""); break;
        case KEYBOARD: SendMessage(editor, MSG_KEYBOARD_INPUT, (WParam)s.value, 1); break;
        case SHIFT_KEYBOARD:
            TestHoldShift(1);
            SendMessage(editor, MSG_KEYBOARD_INPUT, (WParam)s.value, 1);
            TestHoldShift(0);
            break;
        }
        ProcessPendingEvents();
    }
    void Type(const char* ascii) { Run({TYPE, ascii, 0}); }
    void Key(int key) { Run({KEY, nullptr, key}); }
    void Symbol(int value) { Run({KEYBOARD, nullptr, value}); }

    // Types `lines` one after another, each followed by Enter but the last.
    void TypeLines(const Lines& lines) {
        for (size_t i = 0; i < lines.size(); i++) {
            if (i) Key(KEY_RETURN);
            // The text goes in through the model; typing itself is tested above.
            InsertText(lines[i].data(), (int)lines[i].size());
        }
        RepaintEverything();
    }
    void RepaintEverything() {
        InvalidateRect(editor, nullptr, 1);
        UpdateWindow(editor);
        ProcessPendingEvents();
    }

    Lines Document() {
        Lines lines;
        for (int i = 0; i < FormulaLines.count; i++) lines.push_back(i == CaretRow ? CurrentLine : FormulaLines.lines[i]);
        return lines;
    }

    // The rows the current line may take with its caret bar in sight below it.
    int VisibleRows() { return (GetClientRect(editor).bottom - 2) / rowHeight; }
    void ExpectCaretInside() {
        WindowHandle owner = nullptr;
        Rect caret{};
        ASSERT_TRUE(TestCaretVisible(&owner, &caret));
        EXPECT_GE(caret.top, 0);
        EXPECT_LE(caret.bottom, GetClientRect(editor).bottom);
    }

    void ClickCell(int cell, int row) {
        TestMouseClick(editor, MOUSE_LBUTTON, cell * cellWidth + cellWidth / 2, row * rowHeight + rowHeight / 2);
        ProcessPendingEvents();
    }

    Rect CellRect(int cell, int row) {
        return Rect{cell * cellWidth, row * rowHeight, (cell + 1) * cellWidth, (row + 1) * rowHeight};
    }
    int CellHasInk(int cell, int row) {
        Rect r = CellRect(cell, row);
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                if (IsDark(TestPixel(editor, x, y))) return 1;
        return 0;
    }
    // The pixels of a cell, row by row.
    std::vector<unsigned> CellPixels(int cell, int row) {
        std::vector<unsigned> pixels;
        Rect r = CellRect(cell, row);
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) pixels.push_back(TestPixel(editor, x, y));
        return pixels;
    }

    // The caret bar: one cell wide, 2 pixels high, on the top edge of the row
    // below the current one, under the character the caret precedes.
    void ExpectCaretAt(int column, int windowRow) {
        WindowHandle owner = nullptr;
        Rect caret{};
        ASSERT_TRUE(TestCaretVisible(&owner, &caret));
        EXPECT_EQ(owner, editor);
        EXPECT_EQ(caret.left, (column + 5) * cellWidth);
        EXPECT_EQ(caret.top, (windowRow + 1) * rowHeight);
        EXPECT_EQ(caret.right - caret.left, cellWidth);
        EXPECT_EQ(caret.bottom - caret.top, 2);
    }
};

TEST_F(EditorWindow, TypedTextIsDrawnStraightOntoTheWindow) {
    int paints = TestPaintCount(editor);
    Type("a=b");
    EXPECT_EQ(Document(), Lines{"a" EQUAL "b"});
    EXPECT_EQ(CaretColumn, 4);
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(TestPaintCount(editor), paints);
    for (int cell = 5; cell < 9; cell++) EXPECT_TRUE(CellHasInk(cell, 0)) << cell;
    EXPECT_FALSE(CellHasInk(9, 0));
    ExpectCaretAt(4, 0);
}

// Key scripts from an empty editor: the lines, caret and flag they leave.
struct KeyCase {
    const char* name;
    std::vector<Step> steps;
    Lines lines;
    int row, column, modified;
};

const KeyCase KEY_CASES[] = {
    {"left_right_over_symbol", {{TYPE, "a", 0}, {KEYBOARD, nullptr, 256}, {TYPE, "b", 0},
      {KEY, nullptr, KEY_LEFT}, {KEY, nullptr, KEY_LEFT}}, {"a" NOT "b"}, 0, 1, 1},
    {"delete_removes_symbol", {{TYPE, "a", 0}, {KEYBOARD, nullptr, 256}, {TYPE, "b", 0},
      {KEY, nullptr, KEY_HOME}, {KEY, nullptr, KEY_RIGHT}, {KEY, nullptr, KEY_DELETE}}, {"ab"}, 0, 1, 1},
    {"end_then_left_over_lone_symbol", {{KEYBOARD, nullptr, 256}, {KEY, nullptr, KEY_HOME},
      {KEY, nullptr, KEY_END}, {KEY, nullptr, KEY_LEFT}}, {NOT}, 0, 0, 1},
    {"backspace_removes_symbol", {{TYPE, "x", 0}, {KEYBOARD, nullptr, 261}, {TYPE, "\b", 0}}, {"x"}, 0, 1, 1},
    {"enter_at_column_0_goes_above", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_HOME}, {KEY, nullptr, KEY_RETURN}},
     {"", "ab"}, 0, 0, 1},
    {"enter_inside_goes_below", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_LEFT}, {KEY, nullptr, KEY_RETURN}},
     {"ab", ""}, 1, 0, 1},
    {"delete_on_empty_last_line", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {KEY, nullptr, KEY_DELETE}},
     {"ab"}, 0, 2, 1},
    {"delete_at_end_joins_nothing", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {TYPE, "c", 0},
      {KEY, nullptr, KEY_UP}, {KEY, nullptr, KEY_END}, {KEY, nullptr, KEY_DELETE}}, {"ab", "c"}, 0, 2, 1},
    {"backspace_at_start_joins_nothing", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {TYPE, "c", 0},
      {KEY, nullptr, KEY_HOME}, {TYPE, "\b", 0}}, {"ab", "c"}, 1, 0, 1},
    {"shift_delete_removes_the_line", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {TYPE, "cd", 0},
      {KEY, nullptr, KEY_LEFT}, {SHIFT_KEY, nullptr, KEY_DELETE}}, {"ab"}, 0, 2, 1},
    {"shift_backspace_removes_the_line", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {TYPE, "cd", 0},
      {SHIFT_KEY, "\b", KEY_BACK}}, {"ab"}, 0, 2, 1},
    {"keyboard_del_with_shift_held", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {TYPE, "cd", 0},
      {SHIFT_KEYBOARD, nullptr, 288}}, {"ab"}, 0, 2, 1},
    {"keyboard_backspc_with_shift_held", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {TYPE, "cd", 0},
      {SHIFT_KEYBOARD, nullptr, 287}}, {"ab"}, 0, 2, 1},
    {"keyboard_enter", {{TYPE, "ab", 0}, {KEYBOARD, nullptr, 289}}, {"ab", ""}, 1, 0, 1},
    {"up_onto_shorter_line_then_type", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_RETURN}, {TYPE, "abcdeu", 0},
      {KEY, nullptr, KEY_UP}, {TYPE, "x", 0}}, {"abx", "abcdeu"}, 0, 3, 1},
    {"down_onto_second_half", {{TYPE, "xyz", 0}, {KEY, nullptr, KEY_RETURN}, {KEYBOARD, nullptr, 265},
      {KEYBOARD, nullptr, 265}, {KEY, nullptr, KEY_UP}, {KEY, nullptr, KEY_LEFT}, {KEY, nullptr, KEY_DOWN}},
     {"xyz", CIRCLE CIRCLE}, 1, 2, 1},
    {"ignored_keys_change_nothing", {{TYPE, "ab", 0}, {KEY, nullptr, KEY_PRIOR}, {KEY, nullptr, KEY_NEXT},
      {KEY, nullptr, KEY_TAB}, {KEY, nullptr, KEY_ESCAPE}, {KEY, nullptr, KEY_INSERT}, {TYPE, "AFQt!*.\t", 0}},
     {"ab"}, 0, 2, 1},
};

// Cases show as their names in failure reports and test lists.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditorKeys : public EditorWindow, public testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeys, LeaveLinesCaretAndFlag) {
    const KeyCase& c = GetParam();
    for (const Step& s : c.steps) Run(s);
    EXPECT_EQ(Document(), c.lines);
    EXPECT_EQ(CaretRow, c.row);
    EXPECT_EQ(CaretColumn, c.column);
    EXPECT_EQ(DocumentModified, c.modified);
    ExpectCaretAt(c.column, c.row);
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorKeys, testing::ValuesIn(KEY_CASES),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(EditorWindow, InputMethodTextDoesNothing) {
    Type("a");
    DocumentModified = 0;
    TestInputMethodText("\xEC\x9B\x90"); // 원 in UTF-8, as an input method delivers it
    ProcessPendingEvents();
    EXPECT_EQ(Document(), Lines{"a"});
    EXPECT_EQ(CaretColumn, 1);
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(EditorWindow, DeletingInsideALineLeavesTheFlagAlone) {
    Type("abc");
    DocumentModified = 0;
    Key(KEY_LEFT);
    Key(KEY_DELETE);
    Type("\b");
    EXPECT_EQ(Document(), Lines{"a"});
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(EditorWindow, FiftyLinesAtMost) {
    Type("a");
    for (int i = 0; i < 48; i++) {
        Key(KEY_RETURN);
        Type("b");
    }
    EXPECT_EQ(FormulaLines.count, 49);
    Key(KEY_RETURN);
    EXPECT_EQ(FormulaLines.count, 50);
    EXPECT_EQ(CaretRow, 49);
    Type("b");
    Key(KEY_RETURN);
    EXPECT_EQ(FormulaLines.count, 50);
    EXPECT_EQ(CaretRow, 49);
    // The fiftieth line is in view, with its marker, and typing reaches it.
    int row = CaretRow - GetScrollPosition(editor);
    EXPECT_GE(row, 0);
    EXPECT_LT(row, VisibleRows());
    EXPECT_TRUE(CellHasInk(0, row));
    Type("z");
    EXPECT_STREQ(CurrentLine, "bz");
    EXPECT_TRUE(CellHasInk(6, row));
    ExpectCaretAt(2, row);
    ExpectCaretInside();
}

TEST_F(EditorWindow, A511ByteLineTakesNothingMore) {
    std::string text((size_t)510, 'a');
    Type(text.c_str());
    EXPECT_EQ(strlen(CurrentLine), 510u);
    Symbol(256); // ∼ does not fit
    EXPECT_EQ(strlen(CurrentLine), 510u);
    Type("b");
    EXPECT_EQ(strlen(CurrentLine), 511u);
    Type("c");
    Symbol(281);
    EXPECT_EQ(std::string(CurrentLine), text + "b");
    EXPECT_EQ(CaretColumn, 511);
}

// A click on cell c of the second line's row: cells 0..5 mean column 0, cell
// 5 + k column k, a shorter line its end.
TEST_F(EditorWindow, ClickOnCellsPlacesTheCaret) {
    struct {
        int cell, column;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {9, 4}, {30, 7}};
    Type("ab");
    Key(KEY_RETURN);
    Type("abcdeuv");
    Key(KEY_UP);
    for (auto& c : cases) {
        PlaceCaret(0, 1); // back on the first line, column 1
        RepaintEverything();
        ReportedLines.clear();
        int paints = TestPaintCount(editor);
        ClickCell(c.cell, 1);
        EXPECT_EQ(CaretRow, 1) << c.cell;
        EXPECT_EQ(CaretColumn, c.column) << c.cell;
        // The marker moved without a paint, and the inspector heard of line 2.
        EXPECT_EQ(TestPaintCount(editor), paints) << c.cell;
        EXPECT_FALSE(CellHasInk(0, 0)) << c.cell;
        EXPECT_TRUE(CellHasInk(0, 1)) << c.cell;
        EXPECT_EQ(ReportedLines, std::vector<int>{2}) << c.cell;
        ExpectCaretAt(c.column, 1);
    }
    // Cell 9 of a shorter line: its end.
    ClickCell(9, 0);
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(CaretColumn, 2);
}

TEST_F(EditorWindow, ClickBelowTheLastLineOnlyTakesTheFocus) {
    Type("ab");
    Key(KEY_RETURN);
    Type("c");
    SetFocus(InspectorWindow);
    ProcessPendingEvents();
    ReportedLines.clear();
    int paints = TestPaintCount(editor);
    ClickCell(7, 2);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(Document(), (Lines{"ab", "c"}));
    EXPECT_EQ(CaretRow, 1);
    EXPECT_EQ(CaretColumn, 1);
    EXPECT_TRUE(ReportedLines.empty());
    EXPECT_EQ(TestPaintCount(editor), paints);
    ExpectCaretAt(1, 1);
    // The caret's own cell does the same.
    ClickCell(6, 1);
    EXPECT_EQ(CaretColumn, 1);
    EXPECT_TRUE(ReportedLines.empty());
}

// Every repaint tells the inspector the current line: after Enter, Up, Down,
// an in-line deletion, uncovering, and clearing.
TEST_F(EditorWindow, EveryRepaintReportsTheCurrentLine) {
    Type("ab");
    Key(KEY_RETURN);
    EXPECT_EQ(ReportedLines.back(), 2);
    Key(KEY_UP);
    EXPECT_EQ(ReportedLines.back(), 1);
    Key(KEY_DOWN);
    EXPECT_EQ(ReportedLines.back(), 2);
    Key(KEY_UP);
    ReportedLines.clear();
    Key(KEY_DELETE);
    EXPECT_EQ(ReportedLines, std::vector<int>{1});
    ReportedLines.clear();
    RepaintEverything();
    EXPECT_EQ(ReportedLines, std::vector<int>{1});
    ReportedLines.clear();
    Key(KEY_DOWN);
    ClearFormulaWindow(editor);
    ProcessPendingEvents();
    EXPECT_EQ(ReportedLines.back(), 1);
    EXPECT_EQ(Document(), Lines{""});
    EXPECT_FALSE(CellHasInk(5, 0));
    EXPECT_FALSE(CellHasInk(2, 1));
}

// What the student sees after each kind of change: the marker follows Up and
// Down, a deleted character leaves its cell blank, a removed line leaves the
// rows below it redrawn.
TEST_F(EditorWindow, RedrawsWhatChanged) {
    Type("abc");
    Key(KEY_RETURN);
    Type("de");
    Key(KEY_RETURN);
    Type("u");
    Key(KEY_UP);
    EXPECT_TRUE(CellHasInk(0, 1));
    EXPECT_FALSE(CellHasInk(0, 2));
    Key(KEY_UP);
    EXPECT_TRUE(CellHasInk(0, 0));
    EXPECT_FALSE(CellHasInk(0, 1));
    Key(KEY_DOWN);
    EXPECT_FALSE(CellHasInk(0, 0));
    EXPECT_TRUE(CellHasInk(0, 1));

    Key(KEY_UP);
    Key(KEY_HOME);
    Key(KEY_DELETE); // "bc"
    EXPECT_TRUE(CellHasInk(6, 0));
    EXPECT_FALSE(CellHasInk(7, 0));

    Key(KEY_DOWN);
    TestKey(KEY_DELETE, ACCEL_SHIFT, ""); // line 2 goes, "u" moves up
    ProcessPendingEvents();
    EXPECT_EQ(Document(), (Lines{"bc", "u"}));
    EXPECT_TRUE(CellHasInk(0, 1));
    EXPECT_TRUE(CellHasInk(5, 1));
    EXPECT_FALSE(CellHasInk(6, 1));
    SetFocus(InspectorWindow); // the caret bar lies on row 2's top edge
    ProcessPendingEvents();
    for (int cell = 0; cell < 8; cell++) EXPECT_FALSE(CellHasInk(cell, 2)) << cell;
}

TEST_F(EditorWindow, SyncMessagesStoreAndLoad) {
    Type("ab");
    Key(KEY_RETURN);
    Type("cd");
    EXPECT_STREQ(FormulaLines.lines[1], "");
    // Memory runs out: the answer says so, the line stays in the editor.
    SetFormulaTextAllocator([](size_t) -> void* { return nullptr; });
    EXPECT_EQ(SendMessage(editor, MSG_SYNC_FORMULAS, 0, 0), 0);
    SetFormulaTextAllocator(nullptr);
    EXPECT_STREQ(FormulaLines.lines[1], "");
    EXPECT_STREQ(CurrentLine, "cd");
    EXPECT_EQ(SendMessage(editor, MSG_SYNC_FORMULAS, 0, 0), 1);
    EXPECT_STREQ(FormulaLines.lines[1], "cd");
    EXPECT_EQ(SendMessage(editor, MSG_SYNC_FORMULAS, 1, 0), 1);
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(CaretColumn, 0);
    EXPECT_STREQ(CurrentLine, "ab");
}

// Every two-byte character takes exactly two cells: a ")" after any text of
// n bytes is drawn at cell 5 + n exactly as a ")" alone is drawn at cell 5.
// Ten lines of mixed Hangul and symbols, saved for looking at.
TEST_F(EditorWindow, TwoByteCharactersTakeTwoCells) {
    const Lines lines = {
        ")",
        FORALL "x(" CIRCLE "(x)" IMPLIES LARGE "(x))",
        EXISTS "y" SQUARE "(y)",
        NOT EQUAL "(a,b)",
        BETWEEN "(a,b,c)",
        CIRCLE ")",
        SQUARE ")",
        LARGE AND NOT ")",
        "ab" EQUAL ")",
        BETWEEN BETWEEN ")",
    };
    TypeLines(lines);
    ASSERT_EQ(Document(), lines);
    ASSERT_EQ(TestSavePng(host, TestOutputPath("quillo-editor-ten-lines.png").c_str()), 1);

    std::vector<unsigned> paren = CellPixels(5, 0);
    int ink = 0;
    for (unsigned p : paren) ink += IsDark(p);
    ASSERT_GT(ink, 0);
    for (int row = 1; row < 10; row++) {
        const std::string& text = lines[(size_t)row];
        if (text.back() != ')') continue;
        int cell = 5 + (int)text.size() - 1;
        EXPECT_EQ(CellPixels(cell, row), paren) << "line " << row + 1;
        EXPECT_FALSE(CellHasInk(cell + 1, row)) << "line " << row + 1;
    }
    // The marker only on the current (last) row, the numbers on every row.
    for (int row = 0; row < 10; row++) {
        EXPECT_EQ(CellHasInk(0, row), row == 9) << row;
        EXPECT_TRUE(CellHasInk(2, row)) << row;    // the units digit
        EXPECT_TRUE(CellHasInk(3, row)) << row;    // the full stop
        EXPECT_EQ(CellHasInk(1, row), row == 9) << row; // "10." has a tens digit
        EXPECT_FALSE(CellHasInk(4, row)) << row;
    }
    ExpectCaretAt((int)lines[9].size(), 9);
}

// The view follows the current line; the bar scrolls it, with the range of
// the line count and two rows more; clicks map through the scroll position.
TEST_F(EditorWindow, ScrollsToKeepTheCurrentLineInView) {
    int rows = VisibleRows();
    ASSERT_GT(rows, 3);
    Lines lines;
    for (int i = 0; i < 30; i++) lines.push_back(std::string(1, (char)('a' + i % 5)) + std::to_string(i));
    TypeLines(lines);
    EXPECT_EQ(CaretRow, 29);
    int top = GetScrollPosition(editor);
    EXPECT_EQ(top, 29 - rows + 1);
    EXPECT_TRUE(CellHasInk(0, rows - 1)); // the marker on the lowest row
    ExpectCaretAt(3, rows - 1);
    ExpectCaretInside();

    SendMessage(editor, MSG_VSCROLL, SCROLL_BOTTOM, 0);
    ProcessPendingEvents();
    EXPECT_EQ(GetScrollPosition(editor), 30 + 2 - GetClientRect(editor).bottom / rowHeight);
    SendMessage(editor, MSG_VSCROLL, SCROLL_TOP, 0);
    ProcessPendingEvents();
    EXPECT_EQ(GetScrollPosition(editor), 0);
    EXPECT_FALSE(CellHasInk(0, 0)); // line 1 is not current

    // A click on the first row is a click on line 1.
    ReportedLines.clear();
    ClickCell(6, 0);
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(CaretColumn, 1);
    EXPECT_EQ(ReportedLines, std::vector<int>{1});
    // Scrolled away, typing brings the current line back into view.
    SendMessage(editor, MSG_VSCROLL, SCROLL_LINEDOWN, 0);
    ProcessPendingEvents();
    EXPECT_EQ(GetScrollPosition(editor), 1);
    Type("x");
    EXPECT_EQ(GetScrollPosition(editor), 0);
    EXPECT_STREQ(CurrentLine, "ax0");
    // Down past the bottom row scrolls by one.
    for (int i = 0; i < rows; i++) Key(KEY_DOWN);
    EXPECT_EQ(GetScrollPosition(editor), 1);
    EXPECT_TRUE(CellHasInk(0, rows - 1));
    ExpectCaretInside();
    // A click below the last line, with the view at the bottom, changes nothing.
    SendMessage(editor, MSG_VSCROLL, SCROLL_BOTTOM, 0);
    ProcessPendingEvents();
    int row = CaretRow, column = CaretColumn;
    ClickCell(6, rows - 1);
    EXPECT_EQ(CaretRow, row);
    EXPECT_EQ(CaretColumn, column);
}

// While every line fits, nothing scrolls and the bar has nothing to scroll.
TEST_F(EditorWindow, TenLinesInATallWindowDoNotScroll) {
    TypeLines(Lines(10, "ab"));
    EXPECT_EQ(GetScrollPosition(editor), 0);
    SendMessage(editor, MSG_VSCROLL, SCROLL_BOTTOM, 0);
    ProcessPendingEvents();
    int max = 10 + 2 - GetClientRect(editor).bottom / rowHeight;
    EXPECT_EQ(GetScrollPosition(editor), max > 0 ? max : 0);
}

} // namespace

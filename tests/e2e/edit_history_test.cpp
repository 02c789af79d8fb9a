// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo through the real event path: each edit a student makes (keys
// in the editor, drags and pop-up commands on the board, keeping a found
// world) followed by Ctrl+Z and Ctrl+Y, with the lines, the caret, the board
// and the modified flag read after each; and the history's rules around them
// (typing runs, Save, New and Open, a drag while typing, a held document,
// the bound on the steps kept).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/edit_history.h"
#include "panels/editor_model.h"
#include "panels/handles.h"
#include "resources/menus.h"
#include "resources/ruravezo_menu.h"
#include "tests/board/mouse_world.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sem_document.h"
#include "panels/document_context.h"

namespace {

using mouse_world::BESIDE;
using mouse_world::Slot;
using mouse_world::Square;

// The document every case starts from:
//   a   a large circle,   column 0, row 0
//   b   a medium square,  column 3, row 2
const char* const LINES[] = {"원(a)", "크다(b)"};
const PlacedObject OBJECTS[] = {
    {0, 0, MakeKind(SHAPE_CIRCLE, SIZE_LARGE), 1},
    {3, 2, MakeKind(SHAPE_SQUARE, SIZE_MEDIUM), 2},
};
const char START_BOARD[] = "0,0:1/1 3,2:5/2";

// What the student sees of the document, and the flag behind the prompt.
struct Shown {
    std::vector<std::string> lines; // UTF-8, the current line as the editor holds it
    int row, column;                // the caret
    std::string board;              // "column,row:kind/label" of each object, by CellIndex
    int modified;
    bool operator==(const Shown& o) const
    {
        return lines == o.lines && row == o.row && column == o.column && board == o.board && modified == o.modified;
    }
};

std::string BoardText()
{
    std::string text;
    for (int c = 0; c < GRID_CELLS; c++) {
        const Cell& cell = RurAvezo[c];
        if (cell.kind == KIND_EMPTY)
            continue;
        if (!text.empty())
            text += " ";
        text += std::to_string(CellColumn(c)) + "," + std::to_string(CellRow(c)) + ":" + std::to_string(cell.kind) +
                "/" + std::to_string(cell.label);
    }
    return text;
}

Shown Now()
{
    Shown s;
    for (int i = 0; i < FormulaLines.count; i++)
        s.lines.push_back(Utf8(i == CaretRow ? CurrentLine : FormulaLines.lines[i]));
    s.row = CaretRow;
    s.column = CaretColumn;
    s.board = BoardText();
    s.modified = DocumentModified;
    return s;
}

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    out << "lines [";
    for (const std::string& line : s.lines)
        out << "\"" << line << "\" ";
    return out << "] caret " << s.row << "," << s.column << " board \"" << s.board << "\" modified " << s.modified;
}

void Key(int key, int modifiers = 0)
{
    TestKey(key, modifiers, "");
    ProcessPendingEvents();
}
void Undo() { Key('Z', ACCEL_CONTROL); }
void Redo() { Key('Y', ACCEL_CONTROL); }

// A pop-up command on the object at (column, row): a right click, the item chosen.
void Popup(int column, int row, int command)
{
    TestAnswerPopupMenus({command});
    mouse_world::Click(RurAvezoWindow, MOUSE_RBUTTON, Square(column, row));
    TestAnswerPopupMenus({});
}

// A command of the 게임 menu, as the menu sends it. (A box that a command
// opens from inside the menu's own key handling leaves the menu bar in a
// state of its own, so that the menu is taken only by the menu tests.)
void GameCommand(int command)
{
    SendMessage(MainWindow, MSG_COMMAND, (WParam)command, 0);
    ProcessPendingEvents();
}

class EditHistory : public QuilloApp {
public:
    ScratchFolder folder{"quillo-edit-history"};
    std::string path;

    void SetUp() override
    {
        path = folder / "history.sem";
        ASSERT_TRUE(WriteSemDocument(path, {std::begin(LINES), std::end(LINES)}, {std::begin(OBJECTS), std::end(OBJECTS)}));
        StartOnDocument();
    }
    void StartOnDocument()
    {
        Start(path.c_str());
        ASSERT_TRUE(ProgramRunning());
        SetFocus(FormulaWindow);
        ProcessPendingEvents();
        ASSERT_EQ(Now().board, START_BOARD);
    }
};

// One edit: what comes before it (moving the caret, which is no edit), the
// edit itself, and the document after it.
struct EditCase {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> edit;
    std::vector<std::string> lines; // after the edit
    int row, column;                // the caret after the edit
    const char* board;              // after the edit; "?" for any board other than the one before
    int modified;                   // the flag after the edit
};

const EditCase EDIT_CASES[] = {
    /* name                prepare                       edit                                         lines after                 caret   board after                      modified */
    {"typing a run",       [] { Key(KEY_END); },         [] { TestType(" x,y"); ProcessPendingEvents(); },
                                                                                                      {"원(a) x,y", "크다(b)"},   0, 9,   START_BOARD,                     1},
    {"Delete",             [] { Key(KEY_HOME); },        [] { Key(KEY_DELETE); },                     {"(a)", "크다(b)"},         0, 0,   START_BOARD,                     0},
    {"Backspace",          [] { Key(KEY_END); },         [] { Key(KEY_BACK); },                       {"원(a", "크다(b)"},        0, 4,   START_BOARD,                     0},
    {"Enter",              [] { Key(KEY_END); },         [] { Key(KEY_RETURN); },                     {"원(a)", "", "크다(b)"},   1, 0,   START_BOARD,                     1},
    {"Shift+Delete",       [] { Key(KEY_DOWN); },        [] { Key(KEY_DELETE, ACCEL_SHIFT); },        {"원(a)"},                  0, 5,   START_BOARD,                     1},
    {"placing",            [] {},                        [] { mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Slot(2), Square(5, 5)); },
                                                                                                      {"원(a)", "크다(b)"},       0, 0,   "0,0:1/1 3,2:5/2 5,5:8/0",       0},
    {"moving",             [] {},                        [] { mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Square(0, 0), Square(1, 1)); },
                                                                                                      {"원(a)", "크다(b)"},       0, 0,   "1,1:1/1 3,2:5/2",               0},
    {"removing",           [] {},                        [] { mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Square(3, 2), BESIDE); },
                                                                                                      {"원(a)", "크다(b)"},       0, 0,   "0,0:1/1",                       0},
    {"resizing",           [] {},                        [] { Popup(0, 0, CMD_SIZE_SMALL); },         {"원(a)", "크다(b)"},       0, 0,   "0,0:3/1 3,2:5/2",               0},
    {"naming",             [] {},                        [] { Popup(3, 2, CMD_LABEL_FIRST + 2); },    {"원(a)", "크다(b)"},       0, 0,   "0,0:1/1 3,2:5/3",               0},
    {"taking a name away", [] {},                        [] { Popup(0, 0, CMD_LABEL_ERASE); },        {"원(a)", "크다(b)"},       0, 0,   "0,0:1/0 3,2:5/2",               0},
    {"keeping a found world", [] { GameCommand(CMD_FIND_OTHER_VALUE); }, [] { GameCommand(CMD_KEEP_PROPOSAL); },                   {"원(a)", "크다(b)"},       0, 0,   "?",                             0},
};

TEST_F(EditHistory, EachEditUndoesAndRedoesWithTheCaretAndTheFlag)
{
    for (const EditCase& c : EDIT_CASES) {
        SCOPED_TRACE(c.name);
        StopProgram();
        StartOnDocument();
        c.prepare();
        TestTakeBoxes();
        Shown before = Now();
        c.edit();
        Shown after = Now();
        EXPECT_EQ(after.lines, c.lines);
        EXPECT_EQ(after.row, c.row);
        EXPECT_EQ(after.column, c.column);
        if (std::string(c.board) == "?")
            EXPECT_NE(after.board, before.board);
        else
            EXPECT_EQ(after.board, c.board);
        EXPECT_EQ(after.modified, c.modified);
        EXPECT_EQ(UndoableSteps(), 1);

        Undo();
        EXPECT_EQ(Now(), before) << "after Ctrl+Z";
        int beeps = TestBeepCount();
        Undo();
        EXPECT_EQ(TestBeepCount(), beeps + 1) << "nothing is left to undo";
        EXPECT_EQ(Now(), before) << "after a second Ctrl+Z";

        Redo();
        EXPECT_EQ(Now(), after) << "after Ctrl+Y";
        Undo();
        Key('Z', ACCEL_CONTROL | ACCEL_SHIFT);
        EXPECT_EQ(Now(), after) << "after Ctrl+Shift+Z";
        EXPECT_TRUE(TestTakeBoxes().size() <= 2u); // the found world's box, if any
    }
}

TEST_F(EditHistory, TypingRunsEndWhereTheCaretMovesOrAnotherEditComes)
{
    Key(KEY_END);
    TestType("xy");
    Key(KEY_LEFT);
    TestType("z");   // a second run: the caret moved
    Key(KEY_BACK);   // no typing
    TestType("u v"); // a third run
    ProcessPendingEvents();
    EXPECT_EQ(Now().lines[0], "원(a)xu vy");
    const char* const steps[] = {"원(a)xy", "원(a)xzy", "원(a)xy", "원(a)"};
    const int columns[] = {6, 7, 6, 5};
    for (int i = 0; i < 4; i++) {
        Undo();
        EXPECT_EQ(Now().lines[0], steps[i]) << "undo " << i + 1;
        EXPECT_EQ(CaretColumn, columns[i]) << "undo " << i + 1;
    }
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(EditHistory, SaveKeepsTheHistoryAndUndoingBackToItClearsTheFlag)
{
    Key(KEY_END);
    TestType("x");
    ProcessPendingEvents();
    ASSERT_EQ(DocumentModified, 1);
    SendMessage(MainWindow, MSG_COMMAND, CMD_SAVE, 0);
    ProcessPendingEvents();
    ASSERT_EQ(DocumentModified, 0);
    TestType("y"); // after the save: a step of its own
    ProcessPendingEvents();
    ASSERT_EQ(DocumentModified, 1);

    Undo();
    EXPECT_EQ(Now().lines[0], "원(a)x");
    EXPECT_EQ(DocumentModified, 0) << "back at the saved text";
    Undo();
    EXPECT_EQ(Now().lines[0], "원(a)");
    EXPECT_EQ(DocumentModified, 1) << "the opened text is not the saved one";
    Redo();
    EXPECT_EQ(DocumentModified, 0);
    Redo();
    EXPECT_EQ(Now().lines[0], "원(a)xy");
    EXPECT_EQ(DocumentModified, 1);

    // A board edit after the save counts as no change of the text.
    Undo();
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Square(0, 0), Square(1, 1));
    EXPECT_EQ(DocumentModified, 0);
    EXPECT_EQ(RedoableSteps(), 0) << "a new edit drops what could be redone";
    Undo();
    EXPECT_EQ(Now().board, START_BOARD);
    EXPECT_EQ(DocumentModified, 0);
}

// The flag after an undo or a redo says whether the text differs from the
// saved one by the program's rules: a board edit or a deletion between them
// does not count.
TEST_F(EditHistory, TheFlagFollowsTheTextNotTheBoard)
{
    Key(KEY_END);
    TestType("x");
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Square(0, 0), Square(1, 1));
    SendMessage(MainWindow, MSG_COMMAND, CMD_SAVE, 0);
    ProcessPendingEvents();
    ASSERT_EQ(DocumentModified, 0);
    const int flags[] = {0, 1};  // undo the move, then the typing
    for (int flag : flags) {
        Undo();
        EXPECT_EQ(DocumentModified, flag);
    }
    Redo(); // the text is the saved one again; only the board differs
    EXPECT_EQ(Now().lines[0], "원(a)x");
    EXPECT_EQ(Now().board, START_BOARD);
    EXPECT_EQ(DocumentModified, 0);
    Key(KEY_BACK); // a deletion after the save: still unmodified
    Undo();
    Undo();
    EXPECT_EQ(DocumentModified, 1);
    Redo();
    Redo();
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(EditHistory, NewAndOpenStartAFreshHistory)
{
    Key(KEY_END);
    TestType("x");
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Square(0, 0), Square(1, 1));
    ProcessPendingEvents();
    TestAnswerBoxes({ANSWER_NO});
    SendMessage(MainWindow, MSG_COMMAND, CMD_NEW, 0);
    ProcessPendingEvents();
    ASSERT_EQ(Now().board, "");
    int beeps = TestBeepCount();
    Undo();
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    EXPECT_EQ(Now().board, "");
    EXPECT_EQ(Now().lines, std::vector<std::string>{""});

    TestType("ab");
    ProcessPendingEvents();
    TestAnswerBoxes({ANSWER_NO});
    TestAnswerFileDialogs({path});
    SendMessage(MainWindow, MSG_COMMAND, CMD_OPEN, 0);
    ProcessPendingEvents();
    ASSERT_EQ(Now().board, START_BOARD);
    beeps = TestBeepCount();
    Undo();
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    EXPECT_EQ(Now().lines[0], "원(a)");

    // An Open cancelled in its dialog reads nothing: the history stays, and
    // the document it leaves counts as unmodified.
    TestType("c");
    ProcessPendingEvents();
    TestAnswerBoxes({ANSWER_NO});
    TestAnswerFileDialogs({""});
    SendMessage(MainWindow, MSG_COMMAND, CMD_OPEN, 0);
    ProcessPendingEvents();
    EXPECT_EQ(DocumentModified, 0);
    Undo();
    EXPECT_EQ(Now().lines[0], "원(a)");
    EXPECT_EQ(DocumentModified, 1);
}

// A key typed while an object is carried: the drag stays one step of its
// own, from the press to the drop, and the typing another.
TEST_F(EditHistory, TypingDuringADragKeepsBothSteps)
{
    Key(KEY_END);
    mouse_world::At from = Square(0, 0), to = Square(6, 6);
    TestMousePress(RurAvezoWindow, MOUSE_LBUTTON, from.x, from.y);
    TestMouseMove(RurAvezoWindow, to.x, to.y);
    TestType("x");
    TestMouseRelease(RurAvezoWindow, MOUSE_LBUTTON, to.x, to.y);
    ProcessPendingEvents();
    EXPECT_EQ(Now().lines[0], "원(a)x");
    EXPECT_EQ(Now().board, "3,2:5/2 6,6:1/1");
    Undo();
    EXPECT_EQ(Now().board, START_BOARD);
    EXPECT_EQ(Now().lines[0], "원(a)x");
    Undo();
    EXPECT_EQ(Now().lines[0], "원(a)");
    EXPECT_EQ(Now().board, START_BOARD);

    // Ctrl+Z in the middle of a drag calls the drag off first.
    Redo();
    Redo();
    TestMousePress(RurAvezoWindow, MOUSE_LBUTTON, to.x, to.y);
    TestMouseMove(RurAvezoWindow, from.x, from.y);
    Undo();
    TestMouseRelease(RurAvezoWindow, MOUSE_LBUTTON, from.x, from.y);
    ProcessPendingEvents();
    EXPECT_EQ(Now().board, START_BOARD);
    EXPECT_EQ(Now().lines[0], "원(a)x");
}

TEST_F(EditHistory, NothingChangesWhileAFoundWorldIsShown)
{
    Key(KEY_END);
    TestType("x");
    Key(KEY_BACK);
    GameCommand(CMD_FIND_OTHER_VALUE);
    Shown shown = Now();
    int beeps = TestBeepCount();
    Undo();
    Redo();
    EXPECT_EQ(TestBeepCount(), beeps + 2);
    EXPECT_EQ(Now(), shown);
    GameCommand(CMD_DROP_PROPOSAL); // back to the student's own board
    Undo();
    EXPECT_EQ(Now().lines[0], "원(a)x");
}

TEST_F(EditHistory, KeepsTheLatestStepsWithinItsBound)
{
    // Each pair is a placing and a removal: two steps.
    const int pairs = MAX_EDIT_STEPS / 2 + 25;
    for (int i = 0; i < pairs; i++) {
        mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Slot(i % 3), Square(7, 7));
        mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, Square(7, 7), BESIDE);
    }
    EXPECT_EQ(UndoableSteps(), MAX_EDIT_STEPS);
    for (int i = 0; i < MAX_EDIT_STEPS; i++)
        Undo();
    int beeps = TestBeepCount();
    Undo();
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    EXPECT_EQ(Now().board, START_BOARD); // the oldest steps kept end on the starting board
    EXPECT_EQ(RedoableSteps(), MAX_EDIT_STEPS);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the 게임 menu that look for a world, through the real event
// path: the menu opened with its mnemonic and an item taken with its own,
// the proposal read from the board's pixels, the boxes from the record of
// boxes, and the student's own world from the grid. Then the searches that
// end without a proposal: 취소 in the progress window of a long one (timed by
// the test's clock), a sentence too large, and a world that fails the check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "panels/handles.h"
#include "panels/ruravezo.h"
#include "resources/menus.h"
#include "shell/world_command.h"
#include "worlds/find_world.h"
#include "tests/board/mouse_world.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sem_document.h"
#include "tests/support/test_output.h"

namespace {

// The document: three lines and a world of two objects.
//   a   a small square,  column 1, row 1 (cell 9)
//   b   a large circle,  column 4, row 2 (cell 34)
const char* const LINES[] = {
    "원(a)",                    // line 1: false; one change (a becomes a circle) makes it true
    "∀x (원(x) ∨ ∼원(x))",     // line 2: true on every board
    "원(x)",                    // line 3: no sentence
};
const PlacedObject OBJECTS[] = {
    {1, 1, MakeKind(SHAPE_SQUARE, SIZE_SMALL), 1},
    {4, 2, MakeKind(SHAPE_CIRCLE, SIZE_LARGE), 2},
};
constexpr int CELL_A = 9, CELL_B = 34;

// A pixel of a proposal's frame on a square: just inside its grid lines.
unsigned FramePixel(int cell)
{
    int left = 13 + 34 * CellColumn(cell), top = 13 + 34 * CellRow(cell);
    return TestPixel(RurAvezoWindow, left + 1, top + 16);
}

class FindWorld : public QuilloApp {
public:
    ScratchFolder folder{"quillo-find-world"};
    Cell before[GRID_CELLS] = {};

    void SetUp() override { Open({std::begin(LINES), std::end(LINES)}); }

    void Open(const std::vector<const char*>& lines)
    {
        std::string path = folder / "find.sem";
        ASSERT_TRUE(WriteSemDocument(path, lines, {std::begin(OBJECTS), std::end(OBJECTS)}));
        Start(path.c_str());
        ASSERT_TRUE(ProgramRunning());
        std::memcpy(before, RurAvezo.cells, sizeof before);
    }

    void GoToLine(int number)
    {
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 60, (number - 1) * 12 + 6);
        ProcessPendingEvents();
        ASSERT_EQ(CaretRow, number - 1);
    }

    // Opens the 게임 menu with Alt+G and takes the item of `mnemonic`. The
    // menu sends its command while it closes, so a box the command shows
    // opens inside the menu's own key handling; tests take the menu last.
    void ChooseFromTheMenu(char mnemonic)
    {
        TestKey('G', ACCEL_ALT, "");
        std::string title;
        ASSERT_EQ(TestMenuShown(&title), 1);
        EXPECT_EQ(Utf8(title), "게임 (&G)");
        char text[2] = {(char)(mnemonic - 'A' + 'a'), '\0'};
        TestKey(mnemonic, 0, text);
        ProcessPendingEvents();
    }

    // A command as the menu sends it.
    void Choose(int command)
    {
        SendMessage(MainWindow, MSG_COMMAND, (WParam)command, 0);
        ProcessPendingEvents();
    }

    // The one box shown since the last look, as UTF-8.
    std::string OneBox()
    {
        std::vector<TestBox> boxes = TestTakeBoxes();
        if (boxes.size() != 1)
            return "(" + std::to_string(boxes.size()) + " boxes)";
        EXPECT_EQ(boxes[0].caption, "Quillo");
        return Utf8(boxes[0].text);
    }

    bool WorldAsBefore()
    {
        for (int c = 0; c < GRID_CELLS; c++)
            if (RurAvezo[c].kind != before[c].kind || RurAvezo[c].label != before[c].label)
                return false;
        return true;
    }
};

// Line 1 turned: the proposal frames exactly the square it changes, the
// student's world stays underneath, and keeping it makes it the world.
TEST_F(FindWorld, ProposalFramesTheChangedSquareAndKeepReplacesTheBoard)
{
    GoToLine(1);
    Choose(CMD_FIND_OTHER_VALUE);
    ASSERT_TRUE(BoardProposalShown());
    std::string box = OneBox();
    EXPECT_EQ(box.rfind("가장 가까운 토이우주를 찾았습니다. 빨간 테두리의 칸 1개가 바뀝니다.", 0), 0u) << box;
    EXPECT_EQ(FramePixel(CELL_A), PROPOSAL_FRAME_COLOUR);
    EXPECT_NE(FramePixel(CELL_B), PROPOSAL_FRAME_COLOUR);
    EXPECT_NE(FramePixel(0), PROPOSAL_FRAME_COLOUR);
    EXPECT_TRUE(WorldAsBefore());
    EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath("find-world-proposal.png").c_str()), 1);

    Choose(CMD_KEEP_PROPOSAL);
    EXPECT_FALSE(BoardProposalShown());
    EXPECT_EQ(RurAvezo[CELL_A].kind, MakeKind(SHAPE_CIRCLE, SIZE_SMALL)) << RurAvezo[CELL_A].kind;
    EXPECT_EQ(RurAvezo[CELL_A].label, 1);
    EXPECT_EQ(RurAvezo[CELL_B].kind, before[CELL_B].kind);
    EXPECT_EQ(RurAvezo[CELL_B].label, before[CELL_B].label);
    EXPECT_NE(FramePixel(CELL_A), PROPOSAL_FRAME_COLOUR);
    EXPECT_TRUE(TestTakeBoxes().empty());
    // The editor takes edits again.
    TestType(" ");
    ProcessPendingEvents();
    EXPECT_EQ(Utf8(CurrentLine), "원(a) ");
}

// The menu's items reach the commands: turning line 1 from the menu shows
// the proposal, and its box.
TEST_F(FindWorld, MenuItemsTakenWithTheirMnemonics)
{
    GoToLine(1);
    ChooseFromTheMenu('T');
    EXPECT_TRUE(BoardProposalShown());
    EXPECT_NE(OneBox().find("칸 1개가"), std::string::npos);
    EXPECT_EQ(FramePixel(CELL_A), PROPOSAL_FRAME_COLOUR);
}

// Going back restores the student's board exactly, with every sentence line
// made true first (line 3, no sentence, is left out).
TEST_F(FindWorld, GoingBackRestoresTheBoard)
{
    GoToLine(1);
    Choose(CMD_FIND_ALL_TRUE);
    ASSERT_TRUE(BoardProposalShown());
    std::string box = OneBox();
    EXPECT_NE(box.find("칸 1개가"), std::string::npos) << box;
    EXPECT_EQ(FramePixel(CELL_A), PROPOSAL_FRAME_COLOUR);
    Choose(CMD_DROP_PROPOSAL);
    EXPECT_FALSE(BoardProposalShown());
    EXPECT_TRUE(WorldAsBefore());
    EXPECT_NE(FramePixel(CELL_A), PROPOSAL_FRAME_COLOUR);
    EXPECT_TRUE(TestTakeBoxes().empty());
}

// While a proposal is shown neither the board nor the editor takes an edit,
// and the game does not open; New brings the student's own board back.
TEST_F(FindWorld, EditsRefusedWhileAProposalIsShown)
{
    GoToLine(1);
    Choose(CMD_FIND_OTHER_VALUE);
    ASSERT_TRUE(BoardProposalShown());
    TestTakeBoxes();
    int beeps = TestBeepCount();
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, mouse_world::Square(1, 1), mouse_world::Square(3, 3));
    ProcessPendingEvents();
    TestType("x");
    ProcessPendingEvents();
    EXPECT_GT(TestBeepCount(), beeps);
    EXPECT_EQ(Utf8(CurrentLine), "원(a)");
    EXPECT_TRUE(WorldAsBefore());
    EXPECT_TRUE(BoardProposalShown());
    EXPECT_EQ(FramePixel(CELL_A), PROPOSAL_FRAME_COLOUR);
    EXPECT_TRUE(TestTakeBoxes().empty());
    Choose(CMD_DROP_PROPOSAL);
    EXPECT_TRUE(WorldAsBefore());
}

// A program started again (as each test starts it) shows its own board and
// has a free editor, even when the one before ended with a proposal shown.
TEST_F(FindWorld, AProgramStartedAgainHasItsOwnBoardAndAFreeEditor)
{
    GoToLine(1);
    Choose(CMD_FIND_OTHER_VALUE);
    ASSERT_TRUE(BoardProposalShown());
    TestTakeBoxes();
    StopProgram();
    Open({std::begin(LINES), std::end(LINES)});
    EXPECT_FALSE(BoardProposalShown());
    GoToLine(1);
    int beeps = TestBeepCount();
    TestType("x");
    ProcessPendingEvents();
    EXPECT_EQ(TestBeepCount(), beeps);
    EXPECT_NE(Utf8(CurrentLine), "원(a)");
}

// When no world exists, or the line is no sentence, a box says why and the
// board shows no proposal; keep and go back without a proposal do nothing.
TEST_F(FindWorld, BoxesWhenNoProposalCanBeShown)
{
    struct Case {
        int line;
        int command;
        const char* box; // the box's opening words
    } cases[] = {
        {2, CMD_FIND_OTHER_VALUE, "이 문장은 어느 토이우주에서나 참입니다."},
        {3, CMD_FIND_OTHER_VALUE, "이 줄은 문장이 아니므로 토이우주를 찾을 수 없습니다."},
        {3, CMD_FIND_ALL_TRUE, "이 줄은 문장이 아니므로 토이우주를 찾을 수 없습니다."},
    };
    for (const Case& c : cases) {
        GoToLine(c.line);
        Choose(c.command);
        std::string box = OneBox();
        EXPECT_EQ(box.rfind(c.box, 0), 0u) << "line " << c.line << ": " << box;
        EXPECT_FALSE(BoardProposalShown()) << "line " << c.line;
        EXPECT_TRUE(WorldAsBefore()) << "line " << c.line;
    }
    for (int command : {CMD_KEEP_PROPOSAL, CMD_DROP_PROPOSAL}) {
        Choose(command);
        EXPECT_TRUE(TestTakeBoxes().empty());
        EXPECT_TRUE(WorldAsBefore());
    }
}

// When no board makes every sentence line true, the box names the lines that
// cannot be true together, the fewest the engine finds (line numbers of the
// document; a line that is no sentence is not counted out), or the one line
// that is false on every board.
class AllTrueBoxes : public FindWorld {
public:
    void SetUp() override {}
};

TEST_F(AllTrueBoxes, NameTheLinesThatCannotBeTrueTogether)
{
    Open({"원(a)", "원(x)", "크다(b)", "∀x 사각형(x)", "∃x 작다(x)"});
    GoToLine(1);
    Choose(CMD_FIND_ALL_TRUE);
    EXPECT_EQ(OneBox(), "1, 4번째 줄의 문장은 한 토이우주에서 모두 참일 수 없습니다.\n\n"
                        "이 가운데 어느 줄을 하나 빼더라도 나머지는 한 토이우주에서 모두 참일 수 있습니다.");
    EXPECT_FALSE(BoardProposalShown());
    EXPECT_TRUE(WorldAsBefore());
}

TEST_F(AllTrueBoxes, NameTheOneLineThatIsFalseEverywhere)
{
    Open({"원(a)", "∃x (원(x) ∧ 사각형(x))", "크다(b)"});
    GoToLine(3);
    Choose(CMD_FIND_ALL_TRUE);
    EXPECT_EQ(OneBox(), "2번째 줄의 문장은 어느 토이우주에서나 거짓이므로, 모든 문장이 참인 토이우주는 없습니다.");
    EXPECT_FALSE(BoardProposalShown());
}

// Searches that end without a proposal, on the same board: one that takes
// seconds (line 1), stopped with 취소; one whose sentence unrolls to more
// than the engine takes on (line 2); and a quick one (line 3).
const char* const LONG_LINES[] = {
    "∃u ∀v ∀z ∃y (((((더크다(z, b) ∧ 오른쪽(y, u)) ∨ 더작다(v, z)) ∧ 작다(y)) ∧ 사각형(v)) ↔ 왼쪽(b, b))",
    "∀x∀y∀z∀u∀v∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ "
    "((가운데(y, w, x) ∨ 가운데(v, z, u)) ∨ (∼왼쪽(x, w) ∨ 왼쪽(x, w))))",
    "원(a)",
};

class WorldSearchEnds : public FindWorld {
public:
    void SetUp() override { Open({std::begin(LONG_LINES), std::end(LONG_LINES)}); }

    // The long lines take more than one row of the editor: a click on the
    // first, then the arrow key down to the line.
    void GoDownTo(int number)
    {
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 60, 6);
        ProcessPendingEvents();
        for (int presses = 0; presses < 20 && CaretRow < number - 1; presses++) {
            TestKey(KEY_DOWN, 0, "");
            ProcessPendingEvents();
        }
        ASSERT_EQ(CaretRow, number - 1);
    }
};

// What the test saw of the progress window when it pressed 취소.
struct ProgressSeen {
    int shown = 0;
    std::string text, button;
} Seen;

void LookAndCancel()
{
    Seen.shown = TestProgressWindow(&Seen.text, &Seen.button);
    TestPressProgressButton();
}

// The long search shows the progress window; 취소 ends it with no box and no
// proposal, the line, the board and the document as they were, and the
// program takes the next command. Every poll finds 100 ms more passed, so
// the window comes at the fifth poll, a tenth of a second into the search.
TEST_F(WorldSearchEnds, CancelStopsTheSearchAndLeavesEverythingAsItWas)
{
    FakeEvaluationClock clock(100, DocumentContext());
    GoDownTo(1);
    std::string line = CurrentLine;
    int modified = DocumentModified;
    Seen = ProgressSeen();
    TestWhenProgressShown(0, LookAndCancel);
    Choose(CMD_FIND_OTHER_VALUE);
    TestWhenProgressShown(0, nullptr);

    EXPECT_EQ(Seen.shown, 1);
    EXPECT_EQ(Utf8(Seen.text), "토이우주를 찾고 있습니다...");
    EXPECT_EQ(Utf8(Seen.button), "취소");
    EXPECT_EQ(TestProgressWindow(nullptr, nullptr), 0);
    EXPECT_EQ(TestModalOpen(), 0);
    std::vector<TestBox> boxes = TestTakeBoxes();
    EXPECT_TRUE(boxes.empty()) << Utf8(boxes.empty() ? "" : boxes[0].text);
    EXPECT_FALSE(BoardProposalShown());
    EXPECT_TRUE(WorldAsBefore());
    EXPECT_EQ(std::string(CurrentLine), line);
    EXPECT_EQ(DocumentModified, modified);
    EXPECT_TRUE(ProgramRunning());

    // The program goes on: line 3 turned shows its proposal.
    GoDownTo(3);
    Choose(CMD_FIND_OTHER_VALUE);
    EXPECT_TRUE(BoardProposalShown());
    EXPECT_NE(OneBox().find("칸 1개가"), std::string::npos);
    EXPECT_EQ(FramePixel(CELL_A), PROPOSAL_FRAME_COLOUR);
    Choose(CMD_DROP_PROPOSAL);
    EXPECT_TRUE(WorldAsBefore());
}

// A sentence of six quantifiers tied together is too large: a box says so,
// and nothing else changes.
TEST_F(WorldSearchEnds, TooLargeSentenceGetsItsBox)
{
    GoDownTo(2);
    Choose(CMD_FIND_OTHER_VALUE);
    std::string box = OneBox();
    EXPECT_EQ(box.rfind("문장이 너무 커서 토이우주를 찾을 수 없습니다.", 0), 0u) << box;
    EXPECT_FALSE(BoardProposalShown());
    EXPECT_TRUE(WorldAsBefore());
    EXPECT_EQ(TestProgressWindow(nullptr, nullptr), 0);
}

// A world that fails the evaluator's check is never shown: here the test
// empties the solver's world before the check, and the box tells of a fault
// in Korean alone.
void EmptyTheBoard(Cell cells[GRID_CELLS])
{
    for (int c = 0; c < GRID_CELLS; c++)
        cells[c] = Cell{KIND_EMPTY, LABEL_NONE};
}

TEST_F(WorldSearchEnds, WorldFailingTheCheckIsAFaultNeverShown)
{
    WindowWorldSearchSettings().proposalFilter = EmptyTheBoard;
    GoDownTo(3);
    Choose(CMD_FIND_OTHER_VALUE);
    WindowWorldSearchSettings().proposalFilter = nullptr;
    std::string box = OneBox();
    // The engine's English reason goes to standard error, not to the student.
    EXPECT_EQ(box, "토이우주를 찾다가 오류가 났습니다. 판은 그대로입니다.");
    EXPECT_FALSE(BoardProposalShown());
    EXPECT_TRUE(WorldAsBefore());
}

} // namespace

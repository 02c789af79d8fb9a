// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the evaluation game as the student plays it in
// the whole program, through the real event path: the line answered and
// checked with 확인, the game opened from the 게임 menu or with Ctrl+G, the
// claim chosen, objects clicked on the board and parts clicked or keyed in
// the game's window, a choice taken back, the window closed. What the game
// shows is read from the windows themselves: the texts on the game window
// and its history, the marks on the board. Also the checks before a game
// opens, and the line and the world held while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "panels/game_window.h"
#include "panels/handles.h"
#include "panels/inspector.h"
#include "resources/menus.h"
#include "tests/board/mouse_world.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sem_document.h"
#include "tests/support/test_output.h"
#include "panels/document_context.h"

namespace {

// The document: four lines and a world of three objects.
//   a   a small square,    column 1, row 1 (cell 9)
//   b   a large circle,    column 4, row 2 (cell 34)
//   -   a medium triangle, column 6, row 5 (cell 53), spoken of as (7,6)
const char* const LINES[] = {
    "∃x (원(x) ∧ 크다(x))",  // line 1: true, b
    "∀x (작다(x) ∧ ∼원(x))", // line 2: false, b and the triangle are not small
    "원(x)",                  // line 3: no sentence
    "원(d)",                  // line 4: d is no name of the world
};
const PlacedObject OBJECTS[] = {
    {1, 1, MakeKind(SHAPE_SQUARE, SIZE_SMALL), 1},
    {4, 2, MakeKind(SHAPE_CIRCLE, SIZE_LARGE), 2},
    {6, 5, MakeKind(SHAPE_TRIANGLE, SIZE_MEDIUM), 0},
};
const mouse_world::At SQUARE_A = mouse_world::Square(1, 1);
const mouse_world::At SQUARE_B = mouse_world::Square(4, 2);
const mouse_world::At SQUARE_TRIANGLE = mouse_world::Square(6, 5);

const std::string GAME_CAPTION = Cp949("Quillo - 평가 게임");

// The texts shown on a window now, as UTF-8, in reading order.
std::vector<std::string> Shown(WindowHandle window)
{
    std::vector<std::string> texts;
    for (const TestText& t : TestTextsShown(window))
        texts.push_back(Utf8(t.text));
    return texts;
}

// All of them in one string, a line each, for failure messages and searches.
std::string Joined(WindowHandle window)
{
    std::string all;
    for (const std::string& t : Shown(window))
        all += t + "\n";
    return all;
}

bool Shows(WindowHandle window, const std::string& utf8) { return Joined(window).find(utf8) != std::string::npos; }

// Texts that run on over several lines are found with the breaks taken out.
bool ShowsRunning(WindowHandle window, const std::string& utf8)
{
    std::string all;
    for (const std::string& t : Shown(window)) {
        std::string line = t;
        line.erase(0, line.find_first_not_of(' '));
        if (!all.empty() && all.back() != ' ')
            all += ' ';
        all += line;
    }
    std::string wanted = utf8;
    return all.find(wanted) != std::string::npos;
}

// The rectangle of the first text on the window that begins with `utf8`.
bool FindText(WindowHandle window, const std::string& utf8, Rect* rect)
{
    for (const TestText& t : TestTextsShown(window))
        if (Utf8(t.text).rfind(utf8, 0) == 0) {
            *rect = t.rect;
            return true;
        }
    return false;
}

// The marks on the board: the texts drawn at the top-left corners of the
// squares, by CellIndex. A name is drawn lower, centred.
std::vector<std::pair<int, std::string>> BoardMarks()
{
    std::vector<std::pair<int, std::string>> marks;
    for (const TestText& t : TestTextsShown(RurAvezoWindow)) {
        int column = (t.rect.left - 13) / 34, row = (t.rect.top - 13) / 34;
        int insideLeft = t.rect.left - (13 + 34 * column), insideTop = t.rect.top - (13 + 34 * row);
        if (column >= 0 && column < 8 && row >= 0 && row < 8 && insideLeft < 8 && insideTop < 8)
            marks.push_back({MakeCellIndex(column, row), Utf8(t.text)});
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}
using Marks = std::vector<std::pair<int, std::string>>;

// Every text of the window lies wholly within its client area: nothing is
// cut off at the right edge or below.
void ExpectTextsWithin(WindowHandle window)
{
    Rect client = GetClientRect(window);
    for (const TestText& t : TestTextsShown(window)) {
        EXPECT_LE(t.rect.right, client.right) << Utf8(t.text);
        EXPECT_LE(t.rect.bottom, client.bottom) << Utf8(t.text);
    }
}

class EvaluationGame : public QuilloApp {
public:
    ScratchFolder folder{"quillo-game"};

    void SetUp() override
    {
        std::string path = folder / "game.sem";
        ASSERT_TRUE(WriteSemDocument(path, {std::begin(LINES), std::end(LINES)}, {std::begin(OBJECTS), std::end(OBJECTS)}));
        Start(path.c_str());
        ASSERT_TRUE(ProgramRunning());
        beepsAtStart = TestBeepCount();
    }

    // The student puts the caret on line `number` (from 1) with a click.
    void GoToLine(int number)
    {
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 60, (number - 1) * 12 + 6);
        ProcessPendingEvents();
        ASSERT_EQ(CaretRow, number - 1);
    }

    // Ticks 참 (Yes when truth) and presses 확인.
    void AnswerTruth(int truth)
    {
        PressInspectorButton(InspectorWindow, truth ? InspectorYes(2) : InspectorNo(2));
        PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
    }

    // The student answers 참 for line `number` (Yes when truth), presses 확인
    // and opens the game with Ctrl+G.
    void OpenGameAfterAnswering(int number, int truth)
    {
        GoToLine(number);
        AnswerTruth(truth);
        TestKey('G', ACCEL_CONTROL, "");
        ProcessPendingEvents();
    }

    // Opens the 게임 menu with its mnemonic and takes its item.
    void OpenGameFromTheMenu()
    {
        TestKey('G', ACCEL_ALT, "");
        std::string title;
        ASSERT_EQ(TestMenuShown(&title), 1);
        EXPECT_EQ(Utf8(title), "게임 (&G)");
        TestKey(KEY_RETURN, 0, "");
        ProcessPendingEvents();
    }

    WindowHandle History() { return GetChildWindow(GameWindow, GAME_HISTORY_ID); }

    void ClickBoard(mouse_world::At at)
    {
        mouse_world::Click(RurAvezoWindow, MOUSE_LBUTTON, at);
        ProcessPendingEvents();
    }

    // Clicks the middle of the first text on the game window beginning with `utf8`.
    void ClickText(const std::string& utf8)
    {
        Rect r;
        ASSERT_TRUE(FindText(GameWindow, utf8, &r)) << utf8 << " is not shown:\n" << Joined(GameWindow);
        TestMouseClick(GameWindow, MOUSE_LBUTTON, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ProcessPendingEvents();
    }

    void PressButton(int id)
    {
        WindowHandle button = GetChildWindow(GameWindow, id);
        Rect r = TestWindowRect(button);
        TestMouseClick(button, MOUSE_LBUTTON, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
        ProcessPendingEvents();
    }

    void Screenshot(const std::string& name)
    {
        EXPECT_EQ(TestSavePng(GameWindow, TestOutputPath("game-" + name + ".png").c_str()), 1);
        EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath("game-" + name + "-main.png").c_str()), 1);
    }

    int beepsAtStart = 0;
};

// ---------------------------------------------------------------------------
// Whole games
// ---------------------------------------------------------------------------

// The true sentence, opened from the menu: the claim preselected as the
// student answered, a wrong object lost, taken back, the right one won.
TEST_F(EvaluationGame, TrueSentenceWonAfterTakingBackAWrongObject)
{
    GoToLine(1);
    AnswerTruth(1);
    OpenGameFromTheMenu();
    ASSERT_NE(GameWindow, nullptr);
    EXPECT_EQ(TestFindTopLevel(GAME_CAPTION.c_str()), GameWindow);
    EXPECT_EQ(GetWindowOwner(GameWindow), MainWindow);
    EXPECT_EQ(GetFocus(), GameWindow);
    // A window of its own, beside the board and not over it.
    Rect game = TestWindowRect(GameWindow), board = GetWindowRect(RurAvezoWindow);
    EXPECT_TRUE(game.right <= board.left || game.left >= board.right)
        << "game " << game.left << ".." << game.right << ", board " << board.left << ".." << board.right;

    // The claim first, the student's Yes preselected: the grey box.
    EXPECT_TRUE(Shows(GameWindow, "문장: ∃x (원(x) ∧ 크다(x))")) << Joined(GameWindow);
    Rect yes, no;
    ASSERT_TRUE(FindText(GameWindow, "1  이 문장은 참이다", &yes)) << Joined(GameWindow);
    ASSERT_TRUE(FindText(GameWindow, "2  이 문장은 거짓이다", &no));
    EXPECT_EQ(TestPixel(GameWindow, yes.right + 4, yes.top + 2), 0xC0C0C0u);
    EXPECT_EQ(TestPixel(GameWindow, no.right + 4, no.top + 2), 0xFFFFFFu);
    Screenshot("true-1-claim");
    TestKey(KEY_RETURN, 0, "");
    ProcessPendingEvents();

    // ∃x: the student, claiming true, chooses x on the board.
    EXPECT_TRUE(ShowsRunning(History(), "학생은")) << Joined(History());
    EXPECT_TRUE(Shows(GameWindow, "토이우주의 판에서 도형을 누르세요.")) << Joined(GameWindow);
    EXPECT_EQ(BoardMarks(), Marks{});
    ClickBoard(SQUARE_A);
    EXPECT_EQ(BoardMarks(), (Marks{{9, "x"}}));
    // Quillo took the false part at once, and won on the atom.
    EXPECT_TRUE(Shows(GameWindow, "Quillo가 이겼습니다.")) << Joined(GameWindow);
    EXPECT_TRUE(ShowsRunning(GameWindow, "a는 원이 아니므로")) << Joined(GameWindow);
    EXPECT_TRUE(ShowsRunning(GameWindow, "되돌리기를 누르면")) << Joined(GameWindow);
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_TAKE_BACK_ID)), 1);
    std::string lost = Joined(History());
    ExpectTextsWithin(GameWindow);
    ExpectTextsWithin(History());
    Screenshot("true-2-lost");

    PressButton(GAME_TAKE_BACK_ID);
    EXPECT_EQ(BoardMarks(), Marks{});
    EXPECT_TRUE(Shows(GameWindow, "토이우주의 판에서 도형을 누르세요.")) << Joined(GameWindow);
    EXPECT_LT(Joined(History()).size(), lost.size());
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_TAKE_BACK_ID)), 0);
    EXPECT_EQ(GetFocus(), GameWindow);

    ClickBoard(SQUARE_B);
    EXPECT_EQ(BoardMarks(), (Marks{{34, "x"}}));
    EXPECT_TRUE(Shows(GameWindow, "학생이 이겼습니다!")) << Joined(GameWindow);
    EXPECT_FALSE(ShowsRunning(GameWindow, "되돌리기를 누르면"));
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_TAKE_BACK_ID)), 0);
    Screenshot("true-3-won");

    PressButton(GAME_CLOSE_ID);
    EXPECT_EQ(GameWindow, nullptr);
    EXPECT_EQ(TestFindTopLevel(GAME_CAPTION.c_str()), nullptr);
    EXPECT_EQ(BoardMarks(), Marks{});
    EXPECT_EQ(GetFocus(), FormulaWindow);
    EXPECT_EQ(TestBeepCount(), beepsAtStart);
}

// What the window says in its own words: the claim preselected from the
// student's answer, what is pressed to choose, and who won once, with why
// (the history's last step says both).
TEST_F(EvaluationGame, TheWindowSaysWhatToPressAndWhoWonOnce)
{
    OpenGameAfterAnswering(1, 1);
    ASSERT_NE(GameWindow, nullptr);
    EXPECT_TRUE(ShowsRunning(GameWindow, "확인에서 답한 쪽을 미리 골라 두었습니다.")) << Joined(GameWindow);
    EXPECT_TRUE(Shows(GameWindow, "상자를 누르거나, 1·2 글쇠 또는 ↑↓와 Enter로 고르세요.")) << Joined(GameWindow);
    TestKey(KEY_RETURN, 0, ""); // the claim: true
    ProcessPendingEvents();
    ClickBoard(SQUARE_A); // a is no circle: Quillo takes that part and wins
    std::string shown = Joined(GameWindow);
    size_t first = shown.find("이겼습니다");
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_EQ(shown.find("이겼습니다", first + 1), std::string::npos) << shown;
    EXPECT_TRUE(Shows(GameWindow, "Quillo가 이겼습니다.")) << shown;
    EXPECT_TRUE(ShowsRunning(GameWindow, "a는 원이 아니므로 원(a)는 거짓입니다.")) << shown;
    EXPECT_TRUE(ShowsRunning(History(), "거짓이라고 주장한 Quillo가 이겼습니다.")) << Joined(History());
}

// By keys: F6 takes the focus from the game to the board, the arrows move
// the frame to the object, and Space chooses it as a click does.
TEST_F(EvaluationGame, AnObjectIsChosenWithTheKeysToo)
{
    OpenGameAfterAnswering(1, 1);
    ASSERT_NE(GameWindow, nullptr);
    TestKey(KEY_RETURN, 0, ""); // the claim: true
    ProcessPendingEvents();
    TestKey(KEY_F6, 0, "");
    EXPECT_EQ(GetFocus(), RurAvezoWindow);
    // SQUARE_B is the square (4, 2).
    for (int key : {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN})
        TestKey(key, 0, "");
    TestKey(KEY_SPACE, 0, "");
    ProcessPendingEvents();
    EXPECT_EQ(BoardMarks(), (Marks{{34, "x"}}));
    EXPECT_TRUE(Shows(GameWindow, "학생이 이겼습니다!")) << Joined(GameWindow);
    EXPECT_EQ(TestBeepCount(), beepsAtStart);
}

// While a game is open its window is on F6's round too, between the editor
// and the board, so that keys alone lead back to it.
TEST_F(EvaluationGame, F6GoesRoundThroughTheGameWindowToo)
{
    OpenGameAfterAnswering(1, 1);
    ASSERT_NE(GameWindow, nullptr);
    ASSERT_EQ(GetFocus(), GameWindow);
    WindowHandle firstAnswer = GetChildWindow(InspectorWindow, InspectorYes(0));
    const std::vector<std::pair<int, WindowHandle>> steps = {
        {0, RurAvezoWindow}, {0, firstAnswer}, {0, FormulaWindow}, {0, GameWindow},
        {ACCEL_SHIFT, FormulaWindow}, {ACCEL_SHIFT, firstAnswer}, {ACCEL_SHIFT, RurAvezoWindow},
        {ACCEL_SHIFT, GameWindow},
    };
    for (const auto& [modifiers, expected] : steps) {
        TestKey(KEY_F6, modifiers, "");
        ProcessPendingEvents();
        EXPECT_EQ(GetFocus(), expected);
    }
}

// The false sentence, opened with Ctrl+G: the claim clicked, the object
// clicked, a part chosen by its key; two choices taken back, the second
// with Backspace; then an object without a name, spoken of by its square.
TEST_F(EvaluationGame, FalseSentenceWonAfterTakingBackTwoChoices)
{
    OpenGameAfterAnswering(2, 0);
    ASSERT_NE(GameWindow, nullptr);
    Rect no;
    ASSERT_TRUE(FindText(GameWindow, "2  이 문장은 거짓이다", &no));
    EXPECT_EQ(TestPixel(GameWindow, no.right + 4, no.top + 2), 0xC0C0C0u);
    ClickText("2  이 문장은 거짓이다");

    // ∀x: the student, claiming false, chooses x.
    ClickBoard(SQUARE_A);
    EXPECT_EQ(BoardMarks(), (Marks{{9, "x"}}));
    // ∧: the student chooses a part, shown with a in place of x.
    EXPECT_TRUE(Shows(GameWindow, "지금 식: (작다(a) ∧ ∼원(a))")) << Joined(GameWindow);
    EXPECT_TRUE(Shows(GameWindow, "1  작다(a)")) << Joined(GameWindow);
    EXPECT_TRUE(Shows(GameWindow, "2  ∼원(a)"));
    Screenshot("false-1-parts");
    TestKey('2', 0, "2");
    ProcessPendingEvents();
    // The negation turned the claims over: now the student says 원(a) is true.
    EXPECT_TRUE(Shows(GameWindow, "Quillo가 이겼습니다.")) << Joined(GameWindow);
    EXPECT_TRUE(ShowsRunning(History(), "뒤바뀝니다")) << Joined(History());
    Screenshot("false-2-lost");

    PressButton(GAME_TAKE_BACK_ID);
    EXPECT_TRUE(Shows(GameWindow, "1  작다(a)")) << Joined(GameWindow);
    EXPECT_EQ(BoardMarks(), (Marks{{9, "x"}}));
    TestKey('1', 0, "1");
    ProcessPendingEvents();
    EXPECT_TRUE(Shows(GameWindow, "Quillo가 이겼습니다.")) << Joined(GameWindow);
    TestKey(KEY_BACK, 0, "");
    ProcessPendingEvents();
    TestKey(KEY_BACK, 0, "");
    ProcessPendingEvents();
    EXPECT_EQ(BoardMarks(), Marks{});

    ClickBoard(SQUARE_TRIANGLE);
    EXPECT_EQ(BoardMarks(), (Marks{{53, "x"}}));
    EXPECT_TRUE(Shows(GameWindow, "1  작다((7,6))")) << Joined(GameWindow);
    ClickText("1  작다((7,6))");
    EXPECT_TRUE(Shows(GameWindow, "학생이 이겼습니다!")) << Joined(GameWindow);
    EXPECT_TRUE(ShowsRunning(GameWindow, "(7,6)은 작지 않으므로")) << Joined(GameWindow);
    ExpectTextsWithin(GameWindow);
    ExpectTextsWithin(History());
    Screenshot("false-3-won");
    TestKey(KEY_ESCAPE, 0, "");
    ProcessPendingEvents();
    EXPECT_EQ(GameWindow, nullptr);
    EXPECT_EQ(BoardMarks(), Marks{});
}

// A claim that cannot be won: Quillo wins whatever the student does, the
// window says the claim was lost from the start, and nothing can be taken
// back (the claim is no choice of the game). 처음부터 asks for the claim again.
TEST_F(EvaluationGame, AClaimThatCannotBeWonIsSaidSoAndStartsOver)
{
    OpenGameAfterAnswering(2, 0);
    ASSERT_NE(GameWindow, nullptr);
    Rect yes, no;
    ASSERT_TRUE(FindText(GameWindow, "1  이 문장은 참이다", &yes));
    ASSERT_TRUE(FindText(GameWindow, "2  이 문장은 거짓이다", &no));
    TestKey(KEY_UP, 0, "");
    EXPECT_EQ(TestPixel(GameWindow, yes.right + 4, yes.top + 2), 0xC0C0C0u);
    EXPECT_EQ(TestPixel(GameWindow, no.right + 4, no.top + 2), 0xFFFFFFu);
    TestKey(KEY_RETURN, 0, "");
    ProcessPendingEvents();
    // Quillo chose b for x (marked on the board) and then the false part.
    EXPECT_EQ(BoardMarks(), (Marks{{34, "x"}}));
    EXPECT_TRUE(Shows(GameWindow, "Quillo가 이겼습니다.")) << Joined(GameWindow);
    EXPECT_TRUE(ShowsRunning(GameWindow, "처음부터 이길 수 없었습니다.")) << Joined(GameWindow);
    EXPECT_FALSE(ShowsRunning(GameWindow, "되돌리기를 누르면"));
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_TAKE_BACK_ID)), 0);
    int beeps = TestBeepCount();
    TestKey(KEY_BACK, 0, "");
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    Screenshot("unwinnable");

    PressButton(GAME_RESTART_ID);
    EXPECT_EQ(BoardMarks(), Marks{});
    ASSERT_TRUE(FindText(GameWindow, "2  이 문장은 거짓이다", &no)) << Joined(GameWindow);
    EXPECT_EQ(TestPixel(GameWindow, no.right + 4, no.top + 2), 0xC0C0C0u);
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_RESTART_ID)), 0);
    EXPECT_EQ(GetFocus(), GameWindow);
}

// ---------------------------------------------------------------------------
// Before a game opens
// ---------------------------------------------------------------------------

const char ANSWER_FIRST[] = "평가 게임은 이 줄의 참 물음에 답하고 확인을 누른 뒤에 할 수 있습니다.";
const char NOT_A_SENTENCE[] = "이 줄은 문장이 아니므로 평가 게임을 할 수 없습니다.";

// What the student did before asking for the game, and the one box that
// then comes instead of it (nullptr: the box 확인 shows for the line).
struct GateCase {
    const char* name;
    int line;
    void (*before)(EvaluationGame* test);
    const char* box; // UTF-8, the start of its text
};

const GateCase GATE_CASES[] = {
    {"an unknown name", 4, [](EvaluationGame*) {}, nullptr},
    {"not yet checked", 1, [](EvaluationGame*) {}, ANSWER_FIRST},
    {"the answer changed after checking", 1,
     [](EvaluationGame* t) {
         t->AnswerTruth(1);
         PressInspectorButton(InspectorWindow, InspectorNo(2));
     },
     ANSWER_FIRST},
    {"the world changed after checking", 1,
     [](EvaluationGame* t) {
         t->AnswerTruth(1);
         mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, SQUARE_TRIANGLE, mouse_world::Square(7, 7));
     },
     ANSWER_FIRST},
    {"another line checked", 1,
     [](EvaluationGame* t) {
         t->GoToLine(2);
         t->AnswerTruth(1);
         t->GoToLine(1);
     },
     ANSWER_FIRST},
    {"no sentence", 3, [](EvaluationGame* t) { t->AnswerTruth(1); }, NOT_A_SENTENCE},
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class GameGate : public EvaluationGame, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GameGate, OneBoxAndNoGame)
{
    const GateCase& c = GetParam();
    GoToLine(c.line);
    // What 확인 says of the line, for the case of a line it cannot inspect.
    PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
    std::vector<TestBox> inspection = TestTakeBoxes();
    GoToLine(1);
    PressInspectorButton(InspectorWindow, InspectorNo(2)); // nothing checked any more
    GoToLine(c.line);
    c.before(this);
    TestTakeBoxes();
    TestKey('G', ACCEL_CONTROL, "");
    ProcessPendingEvents();
    std::vector<TestBox> boxes = TestTakeBoxes();
    EXPECT_EQ(GameWindow, nullptr);
    EXPECT_EQ(TestFindTopLevel(GAME_CAPTION.c_str()), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    if (c.box == nullptr) {
        ASSERT_EQ(inspection.size(), 1u);
        EXPECT_EQ(boxes[0].text, inspection[0].text) << Utf8(boxes[0].text);
        EXPECT_EQ(boxes[0].style, inspection[0].style);
    } else {
        EXPECT_EQ(Utf8(boxes[0].text).rfind(c.box, 0), 0u) << Utf8(boxes[0].text);
        EXPECT_EQ(boxes[0].caption, "Quillo");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GameGate, ::testing::ValuesIn(GATE_CASES),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 if (std::isalnum((unsigned char)ch))
                                     name += ch;
                             return name;
                         });

// ---------------------------------------------------------------------------
// While a game is open
// ---------------------------------------------------------------------------

// The editor keeps its line and the board its world: every edit is refused,
// while the caret still moves along the line and every window repaints.
// Closed, the game gives both back.
TEST_F(EvaluationGame, TheLineAndTheWorldStayWhileTheGameIsOpen)
{
    OpenGameAfterAnswering(1, 1);
    ASSERT_NE(GameWindow, nullptr);
    const std::string line = CurrentLine;
    const int lines = FormulaLines.count;
    Cell world[GRID_CELLS];
    std::memcpy(world, RurAvezo.cells, sizeof world);
    int beeps = TestBeepCount();

    // The editor, by the keyboard and the symbol keyboard.
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 60, 6);
    int column = CaretColumn;
    TestType("a");
    TestKey(KEY_RETURN, 0, "");
    TestKey(KEY_BACK, 0, "");
    TestKey(KEY_DELETE, ACCEL_SHIFT, "");
    TestKey(KEY_DOWN, 0, "");
    TestMouseClick(KeyboardWindow, MOUSE_LBUTTON, 50, 35); // 원
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 60, 12 + 6); // line 2
    ProcessPendingEvents();
    EXPECT_EQ(std::string(CurrentLine), line);
    EXPECT_EQ(FormulaLines.count, lines);
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(TestBeepCount(), beeps + 7);
    TestKey(KEY_LEFT, 0, "");
    EXPECT_EQ(CaretColumn, column - 1);
    EXPECT_EQ(TestBeepCount(), beeps + 7);

    // The board: no drag, no new shape, no pop-up menu.
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, SQUARE_B, mouse_world::Square(0, 7));
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, mouse_world::Slot(0), mouse_world::Square(0, 7));
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, SQUARE_A, mouse_world::BESIDE);
    TestTakePopups();
    mouse_world::Click(RurAvezoWindow, MOUSE_RBUTTON, SQUARE_B);
    EXPECT_EQ(TestTakePopups().size(), 0u);
    EXPECT_EQ(std::memcmp(world, RurAvezo.cells, sizeof world), 0);
    EXPECT_EQ(GameWindow != nullptr && IsWindow(GameWindow), 1);

    // The other windows repaint as ever.
    int paints = TestPaintCount(FormulaWindow);
    InvalidateRect(FormulaWindow, nullptr, 1);
    InvalidateRect(RurAvezoWindow, nullptr, 1);
    ProcessPendingEvents();
    EXPECT_EQ(TestPaintCount(FormulaWindow), paints + 1);
    EXPECT_TRUE(Shows(FormulaWindow, "∃x (원(x) ∧ 크다(x))")) << Joined(FormulaWindow);
    EXPECT_TRUE(Shows(RurAvezoWindow, "b"));

    // Closed by its close box: the line and the world take edits again.
    SendMessage(GameWindow, MSG_CLOSE, 0, 0);
    ProcessPendingEvents();
    EXPECT_EQ(GameWindow, nullptr);
    TestType("a");
    EXPECT_NE(std::string(CurrentLine), line);
    mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, SQUARE_B, mouse_world::Square(0, 7));
    EXPECT_EQ(RurAvezo[MakeCellIndex(0, 7)].kind, MakeKind(SHAPE_CIRCLE, SIZE_LARGE));
}

// A drag under way when the game is asked for is called off first: the
// object is back on its square before the line is inspected.
TEST_F(EvaluationGame, ADragUnderWayIsCalledOffFirst)
{
    GoToLine(1);
    AnswerTruth(1);
    TestMousePress(RurAvezoWindow, MOUSE_LBUTTON, SQUARE_B.x, SQUARE_B.y);
    TestMouseMove(RurAvezoWindow, 30, 250);
    EXPECT_EQ(RurAvezo[34].kind, KIND_EMPTY); // carried
    TestKey('G', ACCEL_CONTROL, "");
    ProcessPendingEvents();
    EXPECT_EQ(RurAvezo[34].kind, MakeKind(SHAPE_CIRCLE, SIZE_LARGE));
    ASSERT_NE(GameWindow, nullptr) << (TestTakeBoxes().empty() ? "" : "a box came");
    TestMouseRelease(RurAvezoWindow, MOUSE_LBUTTON, 30, 250);
    ProcessPendingEvents();
    EXPECT_EQ(RurAvezo[34].kind, MakeKind(SHAPE_CIRCLE, SIZE_LARGE));
    EXPECT_EQ(RurAvezo[MakeCellIndex(0, 7)].kind, KIND_EMPTY);
}

// New ends the game first, and the game's command on an open game only
// brings its window forward.
TEST_F(EvaluationGame, NewEndsTheGame)
{
    OpenGameAfterAnswering(1, 1);
    WindowHandle game = GameWindow;
    ASSERT_NE(game, nullptr);
    SetFocus(FormulaWindow);
    TestKey('G', ACCEL_CONTROL, "");
    ProcessPendingEvents();
    EXPECT_EQ(GameWindow, game);
    EXPECT_EQ(GetFocus(), game);
    EXPECT_TRUE(TestTakeBoxes().empty());

    // 새로 시작, as the menu sends it.
    SendMessage(MainWindow, MSG_COMMAND, CMD_NEW, 0);
    ProcessPendingEvents();
    EXPECT_EQ(GameWindow, nullptr);
    EXPECT_FALSE(IsWindow(game));
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_EQ(RurAvezo[34].kind, KIND_EMPTY);
    TestType("a");
    EXPECT_STREQ(CurrentLine, "a");
}

// Leaving the program with a game open closes both windows.
TEST_F(EvaluationGame, ExitWithTheGameOpenClosesBoth)
{
    OpenGameAfterAnswering(1, 1);
    WindowHandle game = GameWindow;
    ASSERT_NE(game, nullptr);
    TestKey('X', ACCEL_ALT, "x");
    EXPECT_FALSE(ProgramRunning());
    EXPECT_FALSE(IsWindow(game));
    EXPECT_EQ(GameWindow, nullptr);
    EXPECT_EQ(FinishRun(), 0);
    ProcessPendingEvents();
    EXPECT_EQ(TestFindTopLevel(GAME_CAPTION.c_str()), nullptr);
}

// ---------------------------------------------------------------------------
// Where the window goes
// ---------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    Rect owner, board, work;
    Rect expected;
};
const PlaceCase PLACE_CASES[] = {
    /* name                     owner                board               work                  expected */
    {"right of the owner",      {100, 50, 800, 596}, {450, 70, 800, 370}, {0, 0, 1280, 1024},  {808, 50, 1148, 596}},
    {"left of the owner",       {400, 50, 1100, 596}, {750, 70, 1100, 370}, {0, 0, 1280, 1024}, {52, 50, 392, 596}},
    {"over the editor side",    {100, 50, 800, 596}, {450, 70, 800, 370}, {0, 0, 1024, 768},   {110, 50, 450, 596}},
    {"right of the board",      {0, 0, 700, 546},    {0, 20, 300, 320},   {0, 0, 800, 600},    {300, 0, 640, 546}},
    {"nowhere beside: the left edge, up to fit", {50, 200, 750, 746}, {330, 220, 750, 520}, {0, 0, 760, 700},
     {0, 154, 340, 700}},
    {"below the work area's top", {300, -40, 1000, 506}, {650, -20, 1000, 280}, {0, 30, 1400, 900},
     {1008, 30, 1348, 576}},
};

TEST(GameWindowPlace, BesideTheOwnerAndClearOfTheBoard)
{
    for (const PlaceCase& c : PLACE_CASES) {
        Rect r = PlaceBeside(c.owner, c.board, c.work, 340, 546);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}

} // namespace

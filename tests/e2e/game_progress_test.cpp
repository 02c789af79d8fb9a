// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is a step of the evaluation game that takes long, in
// the whole program: the game's start (the sentence's value and Quillo's
// first moves) and a move of Quillo's after the student's choice run under
// the inspection's watch. After half a second of the step the progress
// window with 취소 shows, once for the whole step; 취소 takes nothing of the
// step: the game does not start (the claim is to be chosen again), or the
// student's choice is taken back (the student chooses again); a box says so,
// and the program goes on as before.
//
// The time is the evaluation's clock, driven by the test: every poll finds
// 10 ms more passed (FakeEvaluationClock). The test looks at the windows from
// a watch of its own around the program's, as tests/fasteval/progress_test.cpp
// does, and presses 취소 only while it is armed, so that 확인's inspection of
// the same sentence runs to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fast_eval.h"
#include "core/world.h"
#include "corpus/fasteval_suite.h"
#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "panels/game_window.h"
#include "panels/handles.h"
#include "panels/inspector.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fast_eval_knobs.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/long_sentence.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sem_document.h"
#include "tests/support/test_output.h"
#include "tests/support/watch_around.h"
#include "panels/document_context.h"

namespace {

// Line 1 is the long sentence; line 2 has it as the right part of a
// disjunction whose left part, 원(a), decides the line at once.
const char* const LONG = LONG_SENTENCE_24;
const std::string LONG_OR = std::string("(원(a) ∨ ") + LONG + ")";
constexpr int OBJECTS = 24;

const char* const START_STOPPED = "평가를 중단했으므로 게임을 시작하지 않았습니다.";
const char* const MOVE_STOPPED = "Quillo가 고르는 것을 중단했으므로 학생의 마지막 선택을 되돌렸습니다.";
const char* const PROGRESS_TEXT = "조사하고 있습니다...";
// The end of Quillo's choice of a part, the last line that its moves leave
// in the history (the student claims true, Quillo false).
const char* const QUILLO_CHOSE = "이 부분이 거짓이라고 주장합니다.";

constexpr int POLL_MS = 10;          // the clock's step: one poll
constexpr int HALF_A_SECOND_MS = 500; // when the progress window comes
constexpr int CANCEL_MS = 800;        // when the armed test presses 취소

// What the test saw from inside the program's steps.
struct Sightings {
    int armed = 0;          // press 취소 at CANCEL_MS
    int polls = 0;          // the program's watch was polled this often
    int lastPollMs = -1;    // with this time last
    int shownFromMs = -1;   // the first poll after which the progress window was up
    int openings = 0;       // how often it came up (a hidden poll, then a shown one)
    int wasShown = 0;       // up after the previous poll
    int dones = 0;          // the program's watch was told the evaluation ended
    std::string text;       // the progress window's text
    int gameWindowPaints = -1; // the game window's paints at the cancel
};
Sightings Seen;

EvaluationWatch ProgramWatch;

int PollAndLook(int elapsedMs)
{
    int stop = ProgramWatch.poll(elapsedMs);
    Seen.polls++;
    Seen.lastPollMs = elapsedMs;
    std::string text;
    int shown = TestProgressWindow(&text, nullptr);
    if (shown && !Seen.wasShown) {
        Seen.openings++;
        Seen.text = Utf8(text);
        if (Seen.shownFromMs < 0)
            Seen.shownFromMs = elapsedMs;
    }
    Seen.wasShown = shown;
    if (Seen.armed && elapsedMs == CANCEL_MS) {
        Seen.gameWindowPaints = TestPaintCount(GameWindow);
        TestPressProgressButton();
    }
    return stop;
}

void Ended()
{
    Seen.dones++;
    Seen.wasShown = 0;
    if (ProgramWatch.done != nullptr)
        ProgramWatch.done();
}

std::string Joined(WindowHandle window)
{
    std::string all;
    for (const TestText& t : TestTextsShown(window))
        all += Utf8(t.text) + "\n";
    return all;
}

bool Shows(WindowHandle window, const std::string& utf8) { return Joined(window).find(utf8) != std::string::npos; }

// The history's lines as Joined gives them, each entry's wrapped lines (the
// indented ones) joined again with a space.
std::string Unwrapped(std::string text)
{
    for (size_t at; (at = text.find("\n    ")) != std::string::npos;)
        text.replace(at, 5, " ");
    return text;
}

// The whole history, page by page from its top as the scroll bar moves it,
// a line each (as Joined gives them); the history is scrolled back to its
// end. The long sentence at the top of the window leaves it few rows.
std::string WholeHistory(WindowHandle history)
{
    // The rows of the page shown from `first` on; a row cut by the bottom
    // edge is the next page's.
    auto rows = [history](int first, std::string* all) {
        std::vector<TestText> shown = TestTextsShown(history);
        int height = shown.empty() ? 1 : shown[0].rect.bottom - shown[0].rect.top;
        int whole = GetClientRect(history).bottom / height;
        for (const TestText& t : shown)
            if (t.rect.top / height >= first && t.rect.top / height < whole)
                *all += Utf8(t.text) + "\n";
        return whole;
    };
    SendMessage(history, MSG_VSCROLL, SCROLL_TOP, 0);
    std::string all;
    int whole = rows(0, &all);
    for (int at = GetScrollPosition(history);;) {
        SendMessage(history, MSG_VSCROLL, SCROLL_PAGEDOWN, 0);
        int next = GetScrollPosition(history);
        if (next == at)
            break;
        rows(whole - (next - at), &all); // the last page may overlap the one before
        at = next;
    }
    SendMessage(history, MSG_VSCROLL, SCROLL_BOTTOM, 0);
    return all;
}

class LongGameStep : public QuilloApp {
public:
    ScratchFolder folder{"quillo-game-progress"};
    std::vector<Cell> world;
    FastKnobScope knobs{DocumentContext()};

    void SetUp() override
    {
        // Every search on the evaluation's thread, which asks the watch
        // every so many steps: a search shared out among threads is polled
        // every few milliseconds, as often as the machine is slow.
        knobs->searchAlone = ~0ull;
        FillSuiteBoard(OBJECTS, RurAvezo);
        std::vector<PlacedObject> objects;
        for (CellIndex c = 0; c < GRID_CELLS; c++)
            if (RurAvezo[c].kind != KIND_EMPTY)
                objects.push_back({CellColumn(c), CellRow(c), RurAvezo[c].kind, RurAvezo[c].label});
        std::string path = folder / "long-game.sem";
        ASSERT_TRUE(WriteSemDocument(path, {LONG, LONG_OR.c_str()}, objects));
        Start(path.c_str());
        ASSERT_TRUE(ProgramRunning());
        ASSERT_EQ(objects.size(), (size_t)OBJECTS);
        world.assign(RurAvezo.cells, RurAvezo.cells + GRID_CELLS);
        TestTakeBoxes();
    }

    // Answers 참 with Yes on line `number`, presses 확인 (run to its end) and
    // opens the game with Ctrl+G.
    void OpenGame(int number)
    {
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 60, (number - 1) * 12 + 6);
        ProcessPendingEvents();
        ASSERT_EQ(CaretRow, number - 1);
        PressInspectorButton(InspectorWindow, InspectorYes(2));
        PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
        ASSERT_TRUE(TestTakeBoxes().empty());
        TestKey('G', ACCEL_CONTROL, "");
        ProcessPendingEvents();
        ASSERT_NE(GameWindow, nullptr);
    }

    void Key(int key, const char* text)
    {
        TestKey(key, 0, text);
        ProcessPendingEvents();
    }

    // The program is as it was: no progress or modal window, the line, the
    // world, the game window open with the focus.
    void ExpectNothingLost(int line)
    {
        EXPECT_EQ(TestProgressWindow(nullptr, nullptr), 0);
        EXPECT_EQ(TestModalOpen(), 0);
        EXPECT_TRUE(ProgramRunning());
        EXPECT_EQ(std::string(FormulaLines.lines[line - 1]), Cp949(line == 1 ? LONG : LONG_OR.c_str()));
        for (int c = 0; c < GRID_CELLS; c++) {
            EXPECT_EQ(RurAvezo[c].kind, world[c].kind) << c;
            EXPECT_EQ(RurAvezo[c].label, world[c].label) << c;
        }
        ASSERT_NE(GameWindow, nullptr);
        EXPECT_EQ(GetFocus(), GameWindow);
    }
};

// 취소 while the game starts: no game, the claim to choose again; the second
// start, not stopped, is one progress window for the sentence's value and
// Quillo's five moves of ∀.
TEST_F(LongGameStep, CancelAtTheStartLeavesTheGameNotStarted)
{
    FakeEvaluationClock clock(POLL_MS, DocumentContext());
    WatchAround watch(DocumentContext(), ProgramWatch, {PollAndLook, Ended});
    OpenGame(1);
    EXPECT_TRUE(Shows(GameWindow, "1  이 문장은 참이다")) << Joined(GameWindow);

    Seen = Sightings();
    Seen.armed = 1;
    Key(KEY_RETURN, "\r"); // the claim "true", preselected
    EXPECT_EQ(Seen.shownFromMs, HALF_A_SECOND_MS);
    EXPECT_EQ(Seen.openings, 1);
    EXPECT_EQ(Seen.text, PROGRESS_TEXT);
    EXPECT_EQ(Seen.lastPollMs, CANCEL_MS + POLL_MS); // stopped at the next poll
    EXPECT_EQ(Seen.dones, 1);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), START_STOPPED);
    EXPECT_EQ(boxes[0].caption, "Quillo");
    ExpectNothingLost(1);
    // Still the claim to choose, the rules in the history, nothing marked.
    EXPECT_TRUE(Shows(GameWindow, "1  이 문장은 참이다")) << Joined(GameWindow);
    EXPECT_TRUE(Shows(GameWindow, "2  이 문장은 거짓이다"));
    EXPECT_FALSE(Shows(GetChildWindow(GameWindow, GAME_HISTORY_ID), "Quillo가"));
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_RESTART_ID)), 0);
    EXPECT_EQ(TestSavePng(GameWindow, TestOutputPath("game-start-stopped.png").c_str()), 1);

    // Again, not stopped: Quillo chooses x, y, z, u and v, then a part of the
    // rewritten ↔; the student is to choose a part of the →.
    Seen = Sightings();
    Key(KEY_RETURN, "\r");
    EXPECT_EQ(Seen.openings, 1) << "one window for the whole step";
    EXPECT_EQ(Seen.dones, 1);
    EXPECT_GT(Seen.lastPollMs, CANCEL_MS);
    EXPECT_TRUE(TestTakeBoxes().empty());
    ExpectNothingLost(1);
    std::string history = WholeHistory(GetChildWindow(GameWindow, GAME_HISTORY_ID));
    EXPECT_NE(Unwrapped(history).find(QUILLO_CHOSE), std::string::npos) << history;
    EXPECT_TRUE(Shows(GameWindow, "두 부분 중 참인 부분을 고르세요.")) << Joined(GameWindow);
}

// 취소 while Quillo answers the student's choice: the choice is taken back,
// the student chooses again, and then Quillo moves.
TEST_F(LongGameStep, CancelOfQuillosMoveTakesBackTheStudentsChoice)
{
    FakeEvaluationClock clock(POLL_MS, DocumentContext());
    WatchAround watch(DocumentContext(), ProgramWatch, {PollAndLook, Ended});
    OpenGame(2);
    Seen = Sightings();
    Key(KEY_RETURN, "\r"); // claims true: decided by 원(a) at once
    EXPECT_EQ(Seen.openings, 0);
    ASSERT_TRUE(Shows(GameWindow, "두 부분 중 참인 부분을 고르세요.")) << Joined(GameWindow);
    std::string before = Joined(GameWindow);
    std::string historyBefore = Joined(GetChildWindow(GameWindow, GAME_HISTORY_ID));

    Seen = Sightings();
    Seen.armed = 1;
    Key('2', "2"); // the long part: Quillo, claiming false, chooses x
    EXPECT_EQ(Seen.shownFromMs, HALF_A_SECOND_MS);
    EXPECT_EQ(Seen.openings, 1);
    EXPECT_EQ(Seen.lastPollMs, CANCEL_MS + POLL_MS);
    EXPECT_EQ(Seen.dones, 1);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), MOVE_STOPPED);
    ExpectNothingLost(2);
    // The position before the choice, shown as it was.
    EXPECT_EQ(Joined(GameWindow), before);
    EXPECT_EQ(Joined(GetChildWindow(GameWindow, GAME_HISTORY_ID)), historyBefore);
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_TAKE_BACK_ID)), 0);
    EXPECT_EQ(TestSavePng(GameWindow, TestOutputPath("game-move-stopped.png").c_str()), 1);

    // The same choice again, not stopped: Quillo moves.
    Seen = Sightings();
    Key('2', "2");
    EXPECT_EQ(Seen.openings, 1);
    EXPECT_TRUE(TestTakeBoxes().empty());
    ExpectNothingLost(2);
    std::string history = WholeHistory(GetChildWindow(GameWindow, GAME_HISTORY_ID));
    EXPECT_NE(Unwrapped(history).find(QUILLO_CHOSE), std::string::npos) << history;
    EXPECT_EQ(IsWindowEnabled(GetChildWindow(GameWindow, GAME_TAKE_BACK_ID)), 1);
}

} // namespace

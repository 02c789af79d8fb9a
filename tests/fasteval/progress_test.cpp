// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is an inspection that takes seconds, in the
// whole program: after half a second the progress window shows with its
// 취소 button, the other windows keep repainting, and 취소 ends the
// inspection with the stopped message and " ?" in all three rows, the line,
// the world and the document otherwise as they were.
//
// The time is the evaluation's clock, driven by the test: every poll of the
// evaluation finds 10 ms more passed (FakeEvaluationClock), so that half a
// second is 50 polls on any machine. The test looks at the windows from a
// watch of its own around the program's: right after each of the program's
// polls, the way a user sees the screen between two polls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fast_eval.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/inspector.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fast_eval_knobs.h"
#include "tests/support/long_sentence.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/watch_around.h"
#include "panels/document_context.h"

namespace fs = std::filesystem;

namespace {

const char STOPPED_MESSAGE[] = "\xC1\xB6\xBB\xE7\xB8\xA6 \xC1\xDF\xB4\xDC\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사를 중단했습니다. */;
const char PROGRESS_TEXT[] = "\xC1\xB6\xBB\xE7\xC7\xCF\xB0\xED \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9..." /* 조사하고 있습니다... */;
const char CANCEL_TEXT[] = "\xC3\xEB\xBC\xD2" /* 취소 */;
const int CONFIRM_ID = 6; // the inspector's 확인 button

const char* const LONG = LONG_SENTENCE;
const char* const QUICK = "∀x (원(x) ∨ (사각형(x) ∨ 삼각형(x)))";

constexpr int POLL_MS = 10;                           // the clock's step: one poll
constexpr int HALF_A_SECOND_MS = 500;                 // when the window comes
constexpr int FIRST_LOOK_MS = HALF_A_SECOND_MS + 300; // the window has been up 300 ms
constexpr int SECOND_LOOK_MS = FIRST_LOOK_MS + 500;   // and 500 ms more

// A document of the two lines, QUICK first, on a full board of every kind.
std::string WriteDocument(const fs::path& dir)
{
    fs::create_directories(dir);
    std::string path = (dir / "long.sem").string();
    FILE* file = fopen(path.c_str(), "wb");
    fputs("** Editing this file is not recommended. **\r\n", file);
    fprintf(file, "%s\r\n%s\r\n**\r\n", Cp949(QUICK).c_str(), Cp949(LONG).c_str());
    for (int c = 0; c < GRID_CELLS; c++)
        fprintf(file, " %2d %2d\r\n", 1 + (c * 4 + c / 3) % KIND_MAX, 0);
    fclose(file);
    return path;
}

void PressConfirm()
{
    Rect r = TestWindowRect(GetChildWindow(InspectorWindow, CONFIRM_ID));
    TestMouseClick(InspectorWindow, MOUSE_LBUTTON, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// What the test saw from inside the inspection.
struct Sightings {
    int polls = 0;          // the program's watch was polled this often
    int lastPollMs = -1;    // the time of its last poll
    int hiddenUntilMs = -1; // the last poll after which no progress window was up
    int shownFromMs = -1;   // the first poll after which it was up
    int shown = 0;          // the progress window was up at the first look
    std::string text;       // its text
    std::string button;     // its button's text
    int modal = 0;          // a modal window was open then
    int paintsAtFirst = 0;  // the board's paints at the first look
    int paintsAtSecond = 0; // and at the second, after it was invalidated
    int shownAtSecond = 0;  // the window was still up at the second look
};
Sightings Seen;

void FirstLook()
{
    Seen.shown = TestProgressWindow(&Seen.text, &Seen.button);
    Seen.modal = TestModalOpen();
    Seen.paintsAtFirst = TestPaintCount(RurAvezoWindow);
    InvalidateRect(RurAvezoWindow, nullptr, 1); // to be painted by the program itself
}

void SecondLookAndCancel()
{
    Seen.paintsAtSecond = TestPaintCount(RurAvezoWindow);
    Seen.shownAtSecond = TestProgressWindow(nullptr, nullptr);
    TestPressProgressButton();
}

// The program's watch, and the test's around it: the program polls first,
// then the test looks at what the screen shows.
EvaluationWatch ProgramWatch;

int PollAndLook(int elapsedMs)
{
    int stop = ProgramWatch.poll(elapsedMs);
    Seen.polls++;
    Seen.lastPollMs = elapsedMs;
    if (TestProgressWindow(nullptr, nullptr)) {
        if (Seen.shownFromMs < 0)
            Seen.shownFromMs = elapsedMs;
    } else {
        Seen.hiddenUntilMs = elapsedMs;
    }
    if (elapsedMs == FIRST_LOOK_MS)
        FirstLook();
    if (elapsedMs == SECOND_LOOK_MS)
        SecondLookAndCancel();
    return stop;
}

void Ended()
{
    if (ProgramWatch.done != nullptr)
        ProgramWatch.done();
}

class LongInspection : public QuilloApp {};

TEST_F(LongInspection, CancelEndsItWithTheStoppedMessageAndQuestionMarks)
{
    ScratchFolder folder("quillo-progress");
    std::string path = WriteDocument(folder.path);
    Start(path.c_str());
    ASSERT_EQ(FormulaLines.count, 2);
    TestTakeBoxes();
    FakeEvaluationClock clock(POLL_MS, DocumentContext());
    WatchAround watch(DocumentContext(), ProgramWatch, {PollAndLook, Ended});
    // Every search on the evaluation's thread, which asks the watch every so
    // many steps: a search shared out among threads is polled every few
    // milliseconds, as often as the machine is slow.
    FastKnobScope knobs(DocumentContext());
    knobs->searchAlone = ~0ull;

    // Line 1 is quick: no progress window, and verdicts in the rows.
    Seen = Sightings();
    PressConfirm();
    EXPECT_EQ(Seen.shownFromMs, -1);
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_NE(InspectorVerdict(0), VERDICT_NONE);

    // Line 2 would take seconds.
    TestKey(KEY_DOWN, 0, "");
    std::vector<Cell> world(RurAvezo.cells, RurAvezo.cells + GRID_CELLS);
    int modified = DocumentModified;
    Seen = Sightings();
    PressConfirm();

    // The window came with the poll at half a second, not before.
    EXPECT_EQ(Seen.hiddenUntilMs, HALF_A_SECOND_MS - POLL_MS);
    EXPECT_EQ(Seen.shownFromMs, HALF_A_SECOND_MS);
    EXPECT_EQ(Seen.shown, 1);
    EXPECT_EQ(Seen.text, PROGRESS_TEXT);
    EXPECT_EQ(Seen.button, CANCEL_TEXT);
    EXPECT_EQ(Seen.modal, 1);
    EXPECT_EQ(Seen.shownAtSecond, 1);
    EXPECT_GT(Seen.paintsAtSecond, Seen.paintsAtFirst); // the board repainted meanwhile
    // 취소 stopped the inspection at the next poll.
    EXPECT_EQ(Seen.lastPollMs, SECOND_LOOK_MS + POLL_MS);
    EXPECT_EQ(Seen.polls, SECOND_LOOK_MS / POLL_MS + 1);
    EXPECT_EQ(TestProgressWindow(nullptr, nullptr), 0);
    EXPECT_EQ(TestModalOpen(), 0);

    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, STOPPED_MESSAGE);
    EXPECT_EQ(boxes[0].caption, "Quillo");
    for (int q = 0; q < 3; q++)
        EXPECT_EQ(InspectorVerdict(q), VERDICT_NONE) << q;
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(DocumentModified, modified);
    EXPECT_EQ(std::string(FormulaLines.lines[1]), Cp949(LONG));
    for (int c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(RurAvezo[c].kind, world[c].kind) << c;
        EXPECT_EQ(RurAvezo[c].label, world[c].label) << c;
    }

    // The program goes on as before: the student clicks line 1 and inspects it.
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    PressConfirm();
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_NE(InspectorVerdict(0), VERDICT_NONE);
}

} // namespace

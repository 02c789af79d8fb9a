// The focus of this file is an inspection that would take minutes, in the
// whole program: after half a second the progress window shows with its
// 취소 button, the other windows keep repainting, and 취소 ends the
// inspection with the stopped message and " ?" in all three rows, the line,
// the world and the document otherwise as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/inspector.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"

namespace fs = std::filesystem;

namespace {

const char STOPPED_MESSAGE[] = "\xC1\xB6\xBB\xE7\xB8\xA6 \xC1\xDF\xB4\xDC\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사를 중단했습니다. */;
const char PROGRESS_TEXT[] = "\xC1\xB6\xBB\xE7\xC7\xCF\xB0\xED \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9..." /* 조사하고 있습니다... */;
const char CANCEL_TEXT[] = "\xC3\xEB\xBC\xD2" /* 취소 */;
const int CONFIRM_ID = 6; // the inspector's 확인 button

// Over a minute for the fast evaluation on a full board: six nested ∀ tied
// through 가운데, a body that holds for every choice.
const char* const ENDLESS = "∀x∀y∀z∀u∀v∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ "
                            "((가운데(y, w, x) ∨ 가운데(v, z, u)) ∨ (∼왼쪽(x, w) ∨ 왼쪽(x, w))))";
const char* const QUICK = "∀x (원(x) ∨ (사각형(x) ∨ 삼각형(x)))";

// A document of the two lines, QUICK first, on a full board of every kind.
std::string WriteDocument(const fs::path& dir)
{
    fs::create_directories(dir);
    std::string path = (dir / "long.sem").string();
    FILE* file = fopen(path.c_str(), "wb");
    fputs("** Editing this file is not recommended. **\r\n", file);
    fprintf(file, "%s\r\n%s\r\n**\r\n", Cp949(QUICK).c_str(), Cp949(ENDLESS).c_str());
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
    int shown;          // the progress window was up at the first look
    std::string text;   // its text
    std::string button; // its button's text
    int modal;          // a modal window was open then
    int paintsAtFirst;  // the board's paints at the first look
    int paintsAtSecond; // and at the second, after it was invalidated
    int shownAtSecond;  // the window was still up at the second look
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

class LongInspection : public QuilloApp {};

TEST_F(LongInspection, CancelEndsItWithTheStoppedMessageAndQuestionMarks)
{
    fs::path dir = fs::temp_directory_path() / ("quillo-progress-" + std::to_string(getpid()));
    std::string path = WriteDocument(dir);
    Start(path.c_str());
    ASSERT_EQ(FormulaLines.count, 2);
    TestTakeBoxes();

    // Line 1 is quick: no progress window, and verdicts in the rows.
    Seen = {};
    TestWhenProgressShown(0, FirstLook);
    PressConfirm();
    EXPECT_EQ(Seen.shown, 0);
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_NE(InspectorVerdict(0), VERDICT_NONE);
    TestWhenProgressShown(0, nullptr);

    // Line 2 would take minutes.
    TestKey(KEY_DOWN, 0, "");
    std::vector<Cell> world(RurAvezo, RurAvezo + GRID_CELLS);
    int modified = DocumentModified;
    Seen = {};
    TestWhenProgressShown(300, FirstLook);
    TestWhenProgressShown(800, SecondLookAndCancel);
    PressConfirm();

    EXPECT_EQ(Seen.shown, 1);
    EXPECT_EQ(Seen.text, PROGRESS_TEXT);
    EXPECT_EQ(Seen.button, CANCEL_TEXT);
    EXPECT_EQ(Seen.modal, 1);
    EXPECT_EQ(Seen.shownAtSecond, 1);
    EXPECT_GT(Seen.paintsAtSecond, Seen.paintsAtFirst); // the board repainted meanwhile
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
    EXPECT_EQ(std::string(FormulaLines.lines[1]), Cp949(ENDLESS));
    for (int c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(RurAvezo[c].kind, world[c].kind) << c;
        EXPECT_EQ(RurAvezo[c].label, world[c].label) << c;
    }

    // The program goes on as before: the student clicks line 1 and inspects it.
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    PressConfirm();
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_NE(InspectorVerdict(0), VERDICT_NONE);
    fs::remove_all(dir);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and foreign files in the whole program: every file of the corpus
// (corpus.h), and the names there that are no regular file, is opened
// through the Open command and named on the command line at start-up. Each
// must give the outcome its record names, and nothing else: open cleanly,
// open with the damaged-file report naming it, or be refused with the box
// for a file that cannot be read, at once (a watchdog ends the test should
// an open block). Afterwards the program must still be whole (its
// invariants hold) and usable: a line can be typed, an object dragged onto
// the board and the line inspected.
//
// Open is made with unsaved edits, answered No at the prompt, so that the
// damaged-file report's close request brings the prompt back, and Cancel
// there keeps the program running with what was read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/world.h"
#include "panels/editor_model.h"
#include "panels/inspector.h"
#include "resources/menus.h"
#include "shell/document_commands.h"
#include "tests/robust/corpus.h"
#include "tests/robust/robust_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/watchdog.h"
#include "panels/document_context.h"

namespace {

using namespace robust;

const std::string DAMAGED = Cp949("다음 파일이 손상되어 읽을 수 없습니다.\n");

std::string PromptFor(const std::string& title)
{
    return "Save current changes in " + (title.empty() ? std::string(UNTITLED_NAME) : title);
}

std::string Listed(const std::vector<TestBox>& boxes)
{
    std::string text;
    for (const TestBox& box : boxes)
        text += "  \"" + Utf8(box.text) + "\"\n";
    return text.empty() ? "  (none)\n" : text;
}

int BoardSquareX(int column) { return 13 + 34 * column + 17; }
int BoardSquareY(int row) { return 13 + 34 * row + 17; }

// Uses the program as a student would after opening a file: a new line
// typed at the top, a circle dragged from the palette onto the board, 확인.
// "" when each step did what it should.
std::string UsedAsAStudentWould()
{
    TestTakeBoxes();
    TestAnswerBoxes({});
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4); // line 1, its start
    TestKey(KEY_DELETE, ACCEL_SHIFT, "");               // away with it: room for a new line
    TestKey(KEY_HOME, 0, "");
    TestKey(KEY_RETURN, 0, "");
    TestType("x");
    ProcessPendingEvents();
    if (std::string(CurrentLine) != "x" || CaretRow != 0 || DocumentModified != 1)
        return "typing a new first line gave \"" + Utf8(CurrentLine) + "\" on row " + std::to_string(CaretRow);

    int target = -1;
    for (int c = 0; c < GRID_CELLS && target < 0; c++)
        if (RurAvezo[c].kind == KIND_EMPTY)
            target = c;
    if (target < 0) { // a full board: drag the first object off it
        TestMouseDrag(RurAvezoWindow, MOUSE_LBUTTON, BoardSquareX(0), BoardSquareY(0), RurAvezoWindow, 5, 150);
        ProcessPendingEvents();
        target = 0;
        if (RurAvezo[0].kind != KIND_EMPTY)
            return "an object dragged off the board stayed";
    }
    TestMouseDrag(RurAvezoWindow, MOUSE_LBUTTON, 320, 30, RurAvezoWindow, BoardSquareX(CellColumn(target)),
                  BoardSquareY(CellRow(target)));
    ProcessPendingEvents();
    if (RurAvezo[target].kind != 2)
        return "a circle dragged onto square " + std::to_string(target) + " gave kind " +
               std::to_string(RurAvezo[target].kind);

    PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
    std::vector<TestBox> boxes = TestTakeBoxes();
    // The line "x" is no formula; only the world may stop the inspection
    // (a name on two objects), with one box.
    if (boxes.empty()) {
        for (int q = 0; q < 3; q++)
            if (InspectorVerdict(q) == VERDICT_NONE)
                return "확인 showed no verdict for question " + std::to_string(q);
    } else if (boxes.size() != 1)
        return "확인 showed these boxes:\n" + Listed(boxes);
    if (!ProgramRunning())
        return "the program ended";
    return BrokenInvariant();
}

// The number of files of each outcome that went as recorded.
struct Tally {
    int counts[3] = {0, 0, 0};
    void Add(Outcome outcome) { counts[(int)outcome]++; }
    std::string Text() const
    {
        return std::to_string(counts[0]) + " " + OutcomeName(Outcome::OPENS) + ", " + std::to_string(counts[1]) + " " +
               OutcomeName(Outcome::DAMAGED) + ", " + std::to_string(counts[2]) + " " +
               OutcomeName(Outcome::CANNOT_BE_READ);
    }
};

class DamagedFiles : public QuilloApp {
protected:
    ScratchFolder folder{"quillo-robust-damaged-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::vector<CorpusFile> corpus = DamagedCorpus(ExampleDocument());

    void SetUp() override
    {
        std::vector<CorpusFile> special = SpecialFiles(QUILLO_SOURCE_DIR "/examples/first-lesson.sem");
        corpus.insert(corpus.end(), special.begin(), special.end());
    }

    void TearDown() override
    {
        QuilloApp::TearDown();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }
};

TEST_F(DamagedFiles, EveryFileOpensAsRecordedAndTheProgramStaysUsable)
{
    std::string lesson = folder / "lesson.sem";
    WriteBytes(lesson, ExampleDocument());
    Start(lesson.c_str());
    ASSERT_EQ(UsedAsAStudentWould(), "");
    Tally tally;
    for (const CorpusFile& file : corpus) {
        SCOPED_TRACE(file.name + ", recorded as: " + OutcomeName(file.outcome));
        std::string path = folder / file.name;
        ASSERT_TRUE(MakeCorpusFile(path, file));
        std::string before(DocumentTitle);
        ASSERT_EQ(DocumentModified, 1);
        TestTakeBoxes();
        TestAnswerBoxes({ANSWER_NO, ANSWER_OK, ANSWER_CANCEL});
        TestAnswerFileDialogs({path});
        {
            Watchdog guard("opening " + path);
            SendMessage(MainWindow, MSG_COMMAND, CMD_OPEN, 0);
            ProcessPendingEvents();
        }
        std::vector<TestBox> boxes = TestTakeBoxes();
        ASSERT_TRUE(ProgramRunning()) << Listed(boxes);
        std::vector<std::string> expected;
        switch (file.outcome) {
        case Outcome::OPENS: expected = {PromptFor(before)}; break;
        case Outcome::DAMAGED: expected = {PromptFor(before), DAMAGED + path, PromptFor(file.name)}; break;
        case Outcome::CANNOT_BE_READ: expected = {PromptFor(before), "Could not read file " + file.name + "!"}; break;
        }
        std::vector<std::string> texts;
        for (const TestBox& box : boxes)
            texts.push_back(box.text);
        if (texts != expected)
            FAIL() << "opening showed:\n" << Listed(boxes);
        tally.Add(file.outcome);
        // A file that cannot be read leaves the document untitled.
        EXPECT_STREQ(DocumentTitle, file.outcome == Outcome::CANNOT_BE_READ ? "" : file.name.c_str());
        EXPECT_EQ(DocumentModified, 0);
        ASSERT_EQ(BrokenInvariant(), "");
        ASSERT_EQ(UsedAsAStudentWould(), "");
        fs::remove(path);
    }
    printf("files through Open: %zu files, %s\n", corpus.size(), tally.Text().c_str());
}

TEST_F(DamagedFiles, EveryFileNamedAtStartUpStartsAsRecorded)
{
    Tally tally;
    int tried = 0;
    for (size_t i = 0; i < corpus.size(); i++) {
        const CorpusFile& file = corpus[i];
        // Every sort of damage, and every seventh of the truncations.
        if (file.name.rfind("truncated-", 0) == 0 && i % 7 != 0)
            continue;
        SCOPED_TRACE(file.name + ", recorded as: " + OutcomeName(file.outcome));
        std::string path = folder / file.name;
        ASSERT_TRUE(MakeCorpusFile(path, file));
        TestTakeBoxes();
        TestAnswerBoxes({});
        {
            Watchdog guard("starting on " + path);
            Start(path.c_str());
        }
        tried++;
        std::vector<TestBox> boxes = TestTakeBoxes();
        ASSERT_TRUE(ProgramRunning()) << Listed(boxes);
        std::vector<std::string> expected;
        switch (file.outcome) {
        case Outcome::OPENS: break;
        case Outcome::DAMAGED: expected = {DAMAGED + path}; break;
        case Outcome::CANNOT_BE_READ: expected = {"File " + file.name + " cannot be read!"}; break;
        }
        std::vector<std::string> texts;
        for (const TestBox& box : boxes)
            texts.push_back(box.text);
        if (texts != expected)
            FAIL() << "starting showed:\n" << Listed(boxes);
        tally.Add(file.outcome);
        EXPECT_STREQ(DocumentPath, path.c_str());
        ASSERT_EQ(BrokenInvariant(), "");
        ASSERT_EQ(UsedAsAStudentWould(), "");
        StopProgram();
        fs::remove(path);
    }
    printf("files at start-up: %d files, %s\n", tried, tally.Text().c_str());
}

// The devices as a user names them, on the command line and in the Open
// dialog: the box for a file that cannot be read, at once.
TEST_F(DamagedFiles, DevicesNamedAsTheyAreCannotBeRead)
{
    for (std::string device : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        std::string name = fs::path(device).filename().string();
        TestTakeBoxes();
        {
            Watchdog guard("starting on " + device);
            Start(device.c_str());
        }
        std::vector<TestBox> boxes = TestTakeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << Listed(boxes);
        EXPECT_EQ(boxes[0].text, "File " + name + " cannot be read!");
        EXPECT_TRUE(ProgramRunning());

        TestAnswerFileDialogs({device});
        {
            Watchdog guard("opening " + device);
            SendMessage(MainWindow, MSG_COMMAND, CMD_OPEN, 0);
            ProcessPendingEvents();
        }
        boxes = TestTakeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << Listed(boxes);
        EXPECT_EQ(boxes[0].text, "Could not read file " + name + "!");
        EXPECT_STREQ(DocumentTitle, "");
        ASSERT_EQ(BrokenInvariant(), "");
        ASSERT_EQ(UsedAsAStudentWould(), "");
        StopProgram();
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the "문서" menu as a student meets it in the
// whole program: New, Open, Save and Save As, sent as the menu sends them,
// with the unsaved-changes prompt that guards New, Open and closing, the
// Open and Save dialogs, the boxes for files that cannot be read or written,
// and the caption. Every document lives in a folder whose names hold spaces
// and Hangul and is called 논리-연습 1.sem, so names in any script are seen
// in the caption and in every message. Boxes and dialogs are answered ahead.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "panels/editor_model.h"
#include "resources/menus.h"
#include "shell/document_commands.h"
#include "tests/board/mouse_world.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/scratch_folder.h"
#include "panels/document_context.h"

namespace fs = std::filesystem;

namespace {

const std::string HEADER = "** Editing this file is not recommended. **\r\n";

// A .sem text of the given cp949 lines and `cells` cell lines, with a large
// circle named a (kind 1, label 1) in cell 0 and the others empty.
std::string SemText(const std::vector<std::string>& lines, int cells = 64)
{
    std::string text = HEADER;
    for (const std::string& line : lines)
        text += line + "\r\n";
    text += "**\r\n";
    for (int c = 0; c < cells; c++)
        text += c == 0 ? "  1  1\r\n" : "  0  0\r\n";
    return text;
}

// The file a document of these lines and an empty world is written as.
std::string SavedText(const std::vector<std::string>& lines)
{
    std::string text = HEADER;
    for (const std::string& line : lines)
        text += line + "\r\n";
    text += "**\r\n";
    for (int c = 0; c < 64; c++)
        text += "  0  0\r\n";
    return text;
}

std::string Caption()
{
    char text[600];
    GetWindowCaption(MainWindow, text, sizeof text);
    return text;
}
std::string CaptionOf(const char* utf8Name) { return Cp949(std::string(" Quillo - (") + utf8Name + ")"); }
const std::string UNTITLED_CAPTION = " Quillo - (untitled.sem)";
std::string PromptFor(const char* utf8Name) { return Cp949(std::string("Save current changes in ") + utf8Name); }

const char DOCUMENT_NAME[] = "논리-연습 1.sem";

class DocumentCommands : public QuilloApp {
private:
    // "…/quillo 문서 <test>-XXXXXX", removed with all in it after the test.
    ScratchFolder root{"quillo 문서 " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};

protected:
    fs::path folder; // root/수업 자료, created empty
    std::string document; // folder/논리-연습 1.sem, not written yet

    void SetUp() override
    {
        folder = root.path / fs::u8path("수업 자료");
        fs::create_directories(folder);
        document = (folder / fs::u8path(DOCUMENT_NAME)).string();
        TestTakeBoxes();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }
    void TearDown() override
    {
        QuilloApp::TearDown();
        SetSemFileCalls(nullptr);
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }

    std::string In(const char* utf8Name) const { return (folder / fs::u8path(utf8Name)).string(); }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A command as the menu sends it; returns the message result.
    static MsgResult Command(int command)
    {
        MsgResult result = SendMessage(MainWindow, MSG_COMMAND, (WParam)command, 0);
        ProcessPendingEvents();
        return result;
    }
    // Types ASCII into the editor, which the click gives the focus.
    static void TypeInEditor(const char* ascii)
    {
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
        TestType(ascii);
        ProcessPendingEvents();
    }
    // A medium circle dragged from the palette onto square (3, 3).
    static void PutCircleOnBoard()
    {
        mouse_world::Drag(RurAvezoWindow, MOUSE_LBUTTON, mouse_world::Slot(0), mouse_world::Square(3, 3));
        ASSERT_EQ(RurAvezo[MakeCellIndex(3, 3)].kind, 2);
    }
    static int WorldIsEmpty()
    {
        for (const Cell& cell : RurAvezo.cells)
            if (cell.kind != KIND_EMPTY || cell.label != 0)
                return 0;
        return 1;
    }
};

// ---------------------------------------------------------------------------
// Save and Save As
// ---------------------------------------------------------------------------

TEST_F(DocumentCommands, SaveOfAnUntitledDocumentAsksForANameAndCancellingChangesNothing)
{
    Start();
    TypeInEditor("x");
    ASSERT_EQ(DocumentModified, 1);

    int dialogs = TestFileDialogCount();
    EXPECT_EQ(Command(CMD_SAVE), 0);
    EXPECT_EQ(TestFileDialogCount(), dialogs + 1);
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_STREQ(DocumentPath, "");
    EXPECT_EQ(Caption(), UNTITLED_CAPTION);
    EXPECT_TRUE(fs::is_empty(folder));

    // Confirmed with a name typed without its suffix: the dialog adds ".sem".
    TestAnswerFileDialogs({In("논리-연습 1")});
    EXPECT_EQ(Command(CMD_SAVE), 1);
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Read(document), SavedText({"x"}));
    EXPECT_EQ(std::string(DocumentPath), document);
    EXPECT_EQ(std::string(DocumentTitle), Cp949(DOCUMENT_NAME));
    EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME));
    EXPECT_EQ(DocumentModified, 0);

    // A named document is saved in place, without a dialog.
    TestType("y");
    dialogs = TestFileDialogCount();
    EXPECT_EQ(Command(CMD_SAVE), 1);
    EXPECT_EQ(TestFileDialogCount(), dialogs);
    EXPECT_EQ(Read(document), SavedText({"xy"}));
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(DocumentCommands, SaveAsToAFolderThatDoesNotExistKeepsTheNewName)
{
    Write(document, SemText({"x"}));
    Start(document.c_str());
    TypeInEditor("y");
    std::string missing = (folder / fs::u8path("없는 폴더") / fs::u8path("새 이름.sem")).string();

    TestAnswerFileDialogs({missing});
    EXPECT_EQ(Command(CMD_SAVE_AS), 0);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cp949("Could not write file 새 이름.sem!"));
    EXPECT_EQ(boxes[0].caption, "Quillo");
    EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    EXPECT_EQ(Caption(), CaptionOf("새 이름.sem"));
    EXPECT_EQ(std::string(DocumentPath), missing);
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(Read(document), SemText({"x"}));
    EXPECT_FALSE(fs::exists(folder / fs::u8path("없는 폴더")));

    // Save now tries the new name again, and says so again.
    EXPECT_EQ(Command(CMD_SAVE), 0);
    boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cp949("Could not write file 새 이름.sem!"));
    EXPECT_EQ(DocumentModified, 1);
}

// Paths go to the file system as the system's own bytes, whatever their
// script; the caption and the boxes show the name in cp949, with "?" for a
// character that code page lacks.
TEST_F(DocumentCommands, NamesInOtherScriptsSaveAndOpenUnderTheirOwnBytes)
{
    struct Name {
        const char* file;  // UTF-8, as on disk
        const char* shown; // UTF-8, as the caption shows it
    };
    const Name names[] = {
        {"Логика ロジック.sem", "Логика ロジック.sem"},
        {"논리 😀 연습.sem", "논리 ? 연습.sem"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.file);
        Start();
        TypeInEditor("x");
        TestAnswerFileDialogs({In(n.file)});
        EXPECT_EQ(Command(CMD_SAVE_AS), 1);
        EXPECT_EQ(Read(In(n.file)), SavedText({"x"}));
        EXPECT_EQ(Caption(), CaptionOf(n.shown));
        Command(CMD_NEW);
        TestAnswerFileDialogs({In(n.file)});
        Command(CMD_OPEN);
        EXPECT_TRUE(TestTakeBoxes().empty());
        EXPECT_STREQ(CurrentLine, "x");
        EXPECT_EQ(Caption(), CaptionOf(n.shown));
        StopProgram();
    }
}

// The writer's steps that can fail, each made to fail in turn.
struct FailingStep {
    const char* name;
    void (*breakIt)(SemFileCalls* calls);
};
const FailingStep FailingSteps[] = {
    {"create", [](SemFileCalls* c) { c->open = [](const char*, int, int) { return -1; }; }},
    {"write", [](SemFileCalls* c) { c->write = [](const void*, size_t, FILE*) { return (size_t)0; }; }},
    {"flush", [](SemFileCalls* c) { c->flush = [](FILE*) { return EOF; }; }},
    {"sync", [](SemFileCalls* c) { c->sync = [](int) { return -1; }; }},
    {"name", [](SemFileCalls* c) { c->link = [](int, const char*) { return errno = ENOSPC, -1; }; }},
    {"rename", [](SemFileCalls* c) { c->rename = [](const char*, const char*) { return -1; }; }},
};

TEST_F(DocumentCommands, AFailedSaveKeepsTheFileThatWasThere)
{
    const std::string before = SemText({Cp949("원(a)")});
    Write(document, before);
    Start(document.c_str());
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    TestKey(KEY_END, 0, "");
    TestType(" x");
    ASSERT_EQ(DocumentModified, 1);
    for (const FailingStep& step : FailingSteps) {
        SemFileCalls calls = DefaultSemFileCalls;
        step.breakIt(&calls);
        SetSemFileCalls(&calls);
        EXPECT_EQ(Command(CMD_SAVE), 0) << step.name;
        SetSemFileCalls(nullptr);
        std::vector<TestBox> boxes = TestTakeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << step.name;
        EXPECT_EQ(boxes[0].text, Cp949("Could not write file 논리-연습 1.sem!")) << step.name;
        EXPECT_EQ(Read(document), before) << step.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << step.name;
        EXPECT_EQ(DocumentModified, 1) << step.name;
        EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME)) << step.name;
    }
    // With the file system sound again, the same command writes.
    EXPECT_EQ(Command(CMD_SAVE), 1);
    const std::string firstLines = HEADER + Cp949("원(a) x") + "\r\n**\r\n";
    EXPECT_EQ(Read(document).substr(0, firstLines.size()), firstLines);
    EXPECT_EQ(DocumentModified, 0);
}

// Memory runs out as the editor stores its current line for the save: the
// file would hold that line's old text, so the save fails as any failed write
// does, and the edit stays on screen, unsaved. Once memory is back, it saves.
TEST_F(DocumentCommands, ASaveThatCannotTakeTheEditorsLineFails)
{
    const std::string before = SemText({"ab"});
    Write(document, before);
    Start(document.c_str());
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    TestKey(KEY_END, 0, "");
    TestType("c");
    ASSERT_EQ(DocumentModified, 1);
    SetFormulaTextAllocator([](size_t) -> void* { return nullptr; });
    MsgResult saved = Command(CMD_SAVE);
    SetFormulaTextAllocator(nullptr);
    EXPECT_EQ(saved, 0);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cp949("Could not write file 논리-연습 1.sem!"));
    EXPECT_EQ(Read(document), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_STREQ(CurrentLine, "abc");

    EXPECT_EQ(Command(CMD_SAVE), 1);
    const std::string firstLines = HEADER + "abc\r\n**\r\n";
    EXPECT_EQ(Read(document).substr(0, firstLines.size()), firstLines);
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(DocumentCommands, SaveAsAsksBeforeReplacingAFile)
{
    Write(document, SemText({"x"}));
    Start();
    TypeInEditor("y");
    // Declined: back in the dialog, which is then cancelled.
    TestAnswerBoxes({ANSWER_NO});
    TestAnswerFileDialogs({document});
    EXPECT_EQ(Command(CMD_SAVE_AS), 0);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(Cp949(DOCUMENT_NAME)), std::string::npos) << Utf8(boxes[0].text);
    EXPECT_EQ(Read(document), SemText({"x"}));
    EXPECT_STREQ(DocumentPath, "");
    EXPECT_EQ(Caption(), UNTITLED_CAPTION);
    EXPECT_EQ(DocumentModified, 1);
    // Accepted: replaced.
    TestAnswerBoxes({ANSWER_YES});
    TestAnswerFileDialogs({document});
    EXPECT_EQ(Command(CMD_SAVE_AS), 1);
    EXPECT_EQ(TestTakeBoxes().size(), 1u);
    EXPECT_EQ(Read(document), SavedText({"y"}));
    EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME));
    EXPECT_EQ(DocumentModified, 0);
}

// ---------------------------------------------------------------------------
// New and the unsaved-changes prompt
// ---------------------------------------------------------------------------

struct NewCase {
    const char* name;
    const char* startOn;          // nullptr: untitled; "file": a sound document; "missing": a path in a missing folder
    std::vector<int> answers;     // the prompt, then any further box
    int answerDialog;             // the Save dialog is answered with the document's path
    int emptied;                  // New went ahead
    const char* written;          // what the document file holds afterwards (nullptr: no file)
    std::vector<std::string> boxTexts; // UTF-8
};
const NewCase NewCases[] = {
    {"yes_untitled_saves_through_the_dialog", nullptr, {ANSWER_YES}, 1, 1, "x",
     {"Save current changes in untitled.sem"}},
    {"yes_then_dialog_cancelled_keeps_all", nullptr, {ANSWER_YES}, 0, 0, nullptr,
     {"Save current changes in untitled.sem"}},
    {"no_empties_without_saving", nullptr, {ANSWER_NO}, 0, 1, nullptr,
     {"Save current changes in untitled.sem"}},
    {"cancel_keeps_all", nullptr, {ANSWER_CANCEL}, 0, 0, nullptr,
     {"Save current changes in untitled.sem"}},
    {"yes_named_saves_in_place", "file", {ANSWER_YES}, 0, 1, "\xBF\xF8(a)x" /* 원(a)x */,
     {"Save current changes in 논리-연습 1.sem"}},
    {"yes_write_fails_keeps_all", "missing", {ANSWER_YES, ANSWER_OK}, 0, 0, nullptr,
     {"Save current changes in 논리-연습 1.sem", "Could not write file 논리-연습 1.sem!"}},
};

void PrintTo(const NewCase& c, std::ostream* out) { *out << c.name; }

class NewWithUnsavedEdits : public DocumentCommands, public ::testing::WithParamInterface<NewCase> {};

TEST_P(NewWithUnsavedEdits, AsksAndThenEmptiesOrKeeps)
{
    const NewCase& c = GetParam();
    std::string path = document;
    if (c.startOn && std::strcmp(c.startOn, "file") == 0)
        Write(document, SemText({Cp949("원(a)")}));
    if (c.startOn && std::strcmp(c.startOn, "missing") == 0)
        path = (folder / fs::u8path("없는 폴더") / fs::u8path(DOCUMENT_NAME)).string();
    Start(c.startOn ? path.c_str() : nullptr);
    TestTakeBoxes();
    PutCircleOnBoard();
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    TestKey(KEY_END, 0, "");
    TestType("x");
    const std::string typed = CurrentLine;
    const std::string caption = Caption();
    const bool wasWritten = fs::exists(document);

    TestAnswerBoxes(c.answers);
    TestAnswerFileDialogs({c.answerDialog ? document : ""});
    EXPECT_EQ(Command(CMD_NEW), 0);

    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), c.boxTexts.size());
    for (size_t i = 0; i < boxes.size(); i++)
        EXPECT_EQ(Utf8(boxes[i].text), c.boxTexts[i]) << i;
    EXPECT_EQ(boxes[0].style, (unsigned)(BOX_YESNOCANCEL | BOX_ICON_QUESTION));
    if (c.emptied) {
        EXPECT_EQ(FormulaLines.count, 1);
        EXPECT_STREQ(CurrentLine, "");
        EXPECT_TRUE(WorldIsEmpty());
        EXPECT_EQ(Caption(), UNTITLED_CAPTION);
        EXPECT_STREQ(DocumentPath, "");
        EXPECT_STREQ(DocumentTitle, "");
        EXPECT_EQ(DocumentModified, 0);
    } else {
        EXPECT_EQ(std::string(CurrentLine), typed);
        EXPECT_EQ(RurAvezo[MakeCellIndex(3, 3)].kind, 2);
        EXPECT_EQ(Caption(), caption);
        EXPECT_EQ(DocumentModified, 1);
    }
    if (c.written) {
        // The world saved is the one on the board before New.
        std::string text = Read(document);
        EXPECT_EQ(text.substr(0, HEADER.size() + std::strlen(c.written) + 2),
                  HEADER + c.written + "\r\n");
        EXPECT_NE(text.find("  2  0\r\n"), std::string::npos);
    } else {
        EXPECT_EQ(fs::exists(document), wasWritten);
    }
    EXPECT_TRUE(ProgramRunning());
}
INSTANTIATE_TEST_SUITE_P(Answers, NewWithUnsavedEdits, ::testing::ValuesIn(NewCases),
                         [](const ::testing::TestParamInfo<NewCase>& info) { return info.param.name; });

// Editing only the world, or only deleting characters, leaves nothing
// unsaved: New, Open and Exit go ahead without asking.
TEST_F(DocumentCommands, WorldEditsAndDeletionsAloneBringNoPrompt)
{
    enum Road { BY_NEW, BY_OPEN, BY_EXIT };
    const Road roads[] = {BY_NEW, BY_OPEN, BY_EXIT};
    Write(document, SemText({Cp949("원(a)"), "x"}));
    for (Road road : roads) {
        SCOPED_TRACE(road);
        Start(document.c_str());
        PutCircleOnBoard();
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
        TestKey(KEY_END, 0, "");
        TestKey(KEY_BACK, 0, "");
        TestKey(KEY_HOME, 0, "");
        TestKey(KEY_DELETE, 0, "");
        ProcessPendingEvents();
        ASSERT_STREQ(CurrentLine, "(a");
        ASSERT_EQ(DocumentModified, 0);
        int dialogs = TestFileDialogCount();
        switch (road) {
        case BY_NEW:
            Command(CMD_NEW);
            EXPECT_TRUE(WorldIsEmpty());
            EXPECT_EQ(Caption(), UNTITLED_CAPTION);
            break;
        case BY_OPEN:
            Command(CMD_OPEN);
            EXPECT_EQ(TestFileDialogCount(), dialogs + 1);
            EXPECT_EQ(RurAvezo[MakeCellIndex(3, 3)].kind, 2);
            break;
        case BY_EXIT:
            TestKey('X', ACCEL_ALT, "x");
            EXPECT_FALSE(ProgramRunning());
            EXPECT_EQ(FinishRun(), 0);
            break;
        }
        EXPECT_TRUE(TestTakeBoxes().empty());
        StopProgram();
    }
}

// ---------------------------------------------------------------------------
// Open
// ---------------------------------------------------------------------------

TEST_F(DocumentCommands, OpenAnsweredNoThenCancelledKeepsTheTextButNotTheFlag)
{
    Start();
    TypeInEditor("x");
    int paints = TestPaintCount(FormulaWindow);
    TestAnswerBoxes({ANSWER_NO});
    TestAnswerFileDialogs({""});
    Command(CMD_OPEN);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save current changes in untitled.sem");
    EXPECT_STREQ(CurrentLine, "x");
    EXPECT_GT(TestPaintCount(FormulaWindow), paints);
    EXPECT_EQ(DocumentModified, 0);
    EXPECT_EQ(Caption(), UNTITLED_CAPTION);
    // So Exit asks nothing.
    TestKey('X', ACCEL_ALT, "x");
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_FALSE(ProgramRunning());
    EXPECT_EQ(FinishRun(), 0);
}

TEST_F(DocumentCommands, CaptionsAfterNewOpenAndAFailedOpen)
{
    Write(document, SemText({Cp949("원(a)"), Cp949("∀x 원(x)")}));
    Start(document.c_str());
    EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME));
    EXPECT_EQ(TestFindTopLevel(CaptionOf(DOCUMENT_NAME).c_str()), MainWindow);

    Command(CMD_NEW);
    EXPECT_EQ(Caption(), UNTITLED_CAPTION);
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_TRUE(WorldIsEmpty());

    // Open reads the lines and the world and repaints the editor and the board.
    int editorPaints = TestPaintCount(FormulaWindow);
    int boardPaints = TestPaintCount(RurAvezoWindow);
    TestAnswerFileDialogs({document});
    Command(CMD_OPEN);
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME));
    EXPECT_EQ(std::string(DocumentPath), document);
    EXPECT_EQ(FormulaLines.count, 2);
    EXPECT_EQ(std::string(CurrentLine), Cp949("원(a)"));
    EXPECT_EQ(RurAvezo[0].kind, 1);
    EXPECT_EQ(RurAvezo[0].label, 1);
    EXPECT_GT(TestPaintCount(FormulaWindow), editorPaints);
    EXPECT_GT(TestPaintCount(RurAvezoWindow), boardPaints);

    // A file that cannot be read: said by its name; the document stays, untitled.
    TestAnswerFileDialogs({In("없는 파일.sem")});
    Command(CMD_OPEN);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cp949("Could not read file 없는 파일.sem!"));
    EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    EXPECT_EQ(Caption(), UNTITLED_CAPTION);
    EXPECT_STREQ(DocumentPath, "");
    EXPECT_STREQ(DocumentTitle, "");
    EXPECT_EQ(FormulaLines.count, 2);
    EXPECT_EQ(RurAvezo[0].kind, 1);
    EXPECT_EQ(DocumentModified, 0);
    // Being untitled again, Save asks for a name.
    int dialogs = TestFileDialogCount();
    EXPECT_EQ(Command(CMD_SAVE), 0);
    EXPECT_EQ(TestFileDialogCount(), dialogs + 1);
}

// A damaged file read while unsaved edits remain (the prompt was answered
// No): the damaged-file report asks the program to close, and the prompt
// comes again, now naming the chosen file.
struct DamagedCase {
    const char* name;
    int secondAnswer; // to the prompt that the close request brings
    int closes;
    int cellsOnDisk;  // cell lines of the file afterwards: 63 as it was, 64 once saved
};
const DamagedCase DamagedCases[] = {
    {"cancel_keeps_what_was_read", ANSWER_CANCEL, 0, 63},
    {"no_ends_the_program", ANSWER_NO, 1, 63},
    // The save writes what was read (and the world's last cell, which the
    // file lacked), never the edited line that No gave up.
    {"yes_saves_what_was_read", ANSWER_YES, 1, 64},
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedFileWhileModified : public DocumentCommands, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileWhileModified, AsksAgainNamingTheChosenFile)
{
    const DamagedCase& c = GetParam();
    Write(document, SemText({Cp949("원(a)")}, 63));
    Start();
    TypeInEditor("x");
    TestAnswerBoxes({ANSWER_NO, ANSWER_OK, c.secondAnswer});
    TestAnswerFileDialogs({document});
    Command(CMD_OPEN);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Save current changes in untitled.sem");
    EXPECT_EQ(Utf8(boxes[1].text), "다음 파일이 손상되어 읽을 수 없습니다.\n" + document);
    EXPECT_EQ(boxes[1].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    EXPECT_EQ(boxes[2].text, PromptFor(DOCUMENT_NAME));
    EXPECT_EQ(Read(document), SemText({Cp949("원(a)")}, c.cellsOnDisk));
    if (c.closes) {
        EXPECT_FALSE(ProgramRunning());
        EXPECT_EQ(FinishRun(), 0);
        return;
    }
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME));
    EXPECT_EQ(DocumentModified, 0);
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_EQ(std::string(CurrentLine), Cp949("원(a)"));
    EXPECT_EQ(RurAvezo[0].kind, 1);
    // Nothing is unsaved now: Exit asks nothing.
    TestKey('X', ACCEL_ALT, "x");
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_FALSE(ProgramRunning());
}
INSTANTIATE_TEST_SUITE_P(Answers, DamagedFileWhileModified, ::testing::ValuesIn(DamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The copy an interrupted save left
// ---------------------------------------------------------------------------

const char COPY_OFFER[] = "이 문서를 저장하다가 멈춘 사본이 있습니다. 문서는 손상되었지만, 사본에는 그때 저장하던 "
                          "내용이 모두 들어 있습니다.\n사본을 여시겠습니까?";

// A save into the document itself was cut short: the document lacks its
// last cell lines, and the whole text it was writing lies in a copy, hidden
// beside it or in the user's state folder. Open offers the copy; Yes brings
// up its lines and world under the document's name, modified, and Save then
// writes the document and removes the copy. No reads the damaged document
// as without a copy: its report, which closes the program.
struct CopyCase {
    const char* name;
    int inStateFolder; // the copy in $XDG_STATE_HOME/quillo, named after the document's device and inode
    int answer;
};
const CopyCase CopyCases[] = {
    {"beside_yes", 0, ANSWER_YES},
    {"state_folder_yes", 1, ANSWER_YES},
    {"beside_no", 0, ANSWER_NO},
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class InterruptedSaveCopy : public DocumentCommands, public ::testing::WithParamInterface<CopyCase> {
protected:
    fs::path state = folder.parent_path() / "state";
    std::string oldState;
    void SetUp() override
    {
        DocumentCommands::SetUp();
        state = folder.parent_path() / "state";
        const char* was = getenv("XDG_STATE_HOME");
        oldState = was != nullptr ? was : "";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    void TearDown() override
    {
        DocumentCommands::TearDown();
        if (oldState.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    }
    // Where an interrupted save of the document puts its copy.
    std::string CopyPath(int inStateFolder) const
    {
        if (!inStateFolder)
            return (folder / fs::u8path(std::string(".") + DOCUMENT_NAME + ".Ab3dEf9h~")).string();
        struct stat s;
        EXPECT_EQ(stat(document.c_str(), &s), 0);
        char prefix[64];
        snprintf(prefix, sizeof prefix, "%llx-%llx-", (unsigned long long)s.st_dev, (unsigned long long)s.st_ino);
        fs::create_directories(state / "quillo");
        fs::permissions(state / "quillo", fs::perms::owner_all);
        return (state / "quillo" / fs::u8path(prefix + std::string(DOCUMENT_NAME) + ".Ab3dEf9h~")).string();
    }
};

TEST_P(InterruptedSaveCopy, OpenOffersTheCopyOfADamagedDocument)
{
    const CopyCase& c = GetParam();
    const std::string whole = SemText({Cp949("원(b)"), "x"});
    const std::string cut = whole.substr(0, whole.size() - 300); // as a kill left it
    Write(document, cut);
    const std::string copy = CopyPath(c.inStateFolder);
    Write(copy, whole);
    Start();
    TestAnswerBoxes({c.answer, ANSWER_OK});
    TestAnswerFileDialogs({document});
    Command(CMD_OPEN);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), COPY_OFFER);
    EXPECT_EQ(boxes[0].style, (unsigned)(BOX_YESNO | BOX_ICON_QUESTION));
    if (c.answer == ANSWER_NO) {
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(Utf8(boxes[1].text), "다음 파일이 손상되어 읽을 수 없습니다.\n" + document);
        EXPECT_FALSE(ProgramRunning());
        EXPECT_EQ(FinishRun(), 0);
        EXPECT_EQ(Read(document), cut);
        EXPECT_EQ(Read(copy), whole);
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME));
    EXPECT_EQ(std::string(DocumentPath), document);
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(FormulaLines.count, 2);
    EXPECT_EQ(std::string(CurrentLine), Cp949("원(b)"));
    EXPECT_EQ(RurAvezo[0].kind, 1);
    EXPECT_EQ(RurAvezo[0].label, 1);
    // An edit undone brings back the copy's text, which the file still lacks.
    TypeInEditor("y");
    TestKey('Z', ACCEL_CONTROL, "");
    ProcessPendingEvents();
    EXPECT_EQ(std::string(CurrentLine), Cp949("원(b)"));
    EXPECT_EQ(DocumentModified, 1);

    EXPECT_EQ(Command(CMD_SAVE), 1);
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Read(document), whole);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(DocumentModified, 0);
}
// The document named at start is offered its copy as Open offers it.
TEST_P(InterruptedSaveCopy, TheStartupDocumentIsOfferedItsCopyToo)
{
    const CopyCase& c = GetParam();
    const std::string whole = SemText({Cp949("원(b)"), "x"});
    const std::string cut = whole.substr(0, whole.size() - 300);
    Write(document, cut);
    const std::string copy = CopyPath(c.inStateFolder);
    Write(copy, whole);
    TestAnswerBoxes({c.answer, ANSWER_OK});
    Start(document.c_str());
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), COPY_OFFER);
    if (c.answer == ANSWER_NO) {
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(Utf8(boxes[1].text), "다음 파일이 손상되어 읽을 수 없습니다.\n" + document);
        EXPECT_EQ(Read(copy), whole);
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(std::string(CurrentLine), Cp949("원(b)"));
    EXPECT_EQ(Command(CMD_SAVE), 1);
    EXPECT_EQ(Read(document), whole);
    EXPECT_FALSE(fs::exists(copy));
}

INSTANTIATE_TEST_SUITE_P(Answers, InterruptedSaveCopy, ::testing::ValuesIn(CopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

// No offer where there is nothing to take back: a sound document (its
// stale copy stays for the next save to remove), a copy that is itself
// damaged, or something named like a copy that is not one (a link, a file
// with a second name).
struct NoOfferCase {
    const char* name;
    int documentDamaged;
    void (*makeCopy)(const std::string& copy, const std::string& whole);
};
const NoOfferCase NoOfferCases[] = {
    {"sound_document", 0, [](const std::string& copy, const std::string& whole) {
         std::ofstream(copy, std::ios::binary) << whole;
     }},
    {"damaged_copy", 1, [](const std::string& copy, const std::string& whole) {
         std::ofstream(copy, std::ios::binary) << whole.substr(0, whole.size() - 100);
     }},
    {"link_named_as_a_copy", 1, [](const std::string& copy, const std::string& whole) {
         std::string target = fs::path(copy).parent_path() / "elsewhere.txt";
         std::ofstream(target, std::ios::binary) << whole;
         fs::create_symlink(target, copy);
     }},
    {"copy_with_a_second_name", 1, [](const std::string& copy, const std::string& whole) {
         std::ofstream(copy, std::ios::binary) << whole;
         fs::create_hard_link(copy, fs::path(copy).parent_path() / "second.txt");
     }},
};
void PrintTo(const NoOfferCase& c, std::ostream* out) { *out << c.name; }
class NoCopyOffered : public DocumentCommands, public ::testing::WithParamInterface<NoOfferCase> {};

TEST_P(NoCopyOffered, OpenReadsTheDocumentAsWithoutACopy)
{
    const NoOfferCase& c = GetParam();
    const std::string whole = SemText({Cp949("원(b)"), "x"});
    const std::string onDisk = c.documentDamaged ? whole.substr(0, whole.size() - 300) : SemText({"z"});
    Write(document, onDisk);
    c.makeCopy((folder / fs::u8path(std::string(".") + DOCUMENT_NAME + ".Ab3dEf9h~")).string(), whole);
    Start();
    TestAnswerBoxes({ANSWER_OK});
    TestAnswerFileDialogs({document});
    Command(CMD_OPEN);
    std::vector<TestBox> boxes = TestTakeBoxes();
    if (!c.documentDamaged) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(std::string(CurrentLine), "z");
        EXPECT_EQ(DocumentModified, 0);
        EXPECT_TRUE(ProgramRunning());
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), "다음 파일이 손상되어 읽을 수 없습니다.\n" + document);
    EXPECT_FALSE(ProgramRunning());
    EXPECT_EQ(FinishRun(), 0);
}
INSTANTIATE_TEST_SUITE_P(Copies, NoCopyOffered, ::testing::ValuesIn(NoOfferCases),
                         [](const ::testing::TestParamInfo<NoOfferCase>& info) { return info.param.name; });

// A path from the dialog too long to be the document's path: reported as a
// file that cannot be read or written, and never read or written.
TEST_F(DocumentCommands, AChosenPathTooLongToKeepIsAFileThatCannotBeUsed)
{
    fs::path deep = folder / std::string(200, 'd');
    fs::create_directories(deep);
    const std::string longName = std::string(60, 'e') + ".sem";
    const std::string longPath = (deep / longName).string();
    ASSERT_GT(longPath.size(), 259u);
    Write(longPath, SemText({"y"}));
    Write(document, SemText({"x"}));
    Start(document.c_str());

    TestAnswerFileDialogs({longPath});
    Command(CMD_OPEN);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not read file " + longName + "!");
    EXPECT_STREQ(CurrentLine, "x");
    EXPECT_STREQ(DocumentPath, "");
    EXPECT_EQ(Caption(), UNTITLED_CAPTION);

    // Save As there: the box, and the document keeps the name it had.
    TestAnswerBoxes({ANSWER_YES}); // replacing the document's own file
    TestAnswerFileDialogs({document});
    ASSERT_EQ(Command(CMD_SAVE_AS), 1);
    TestTakeBoxes();
    TypeInEditor("z");
    fs::remove(longPath);
    TestAnswerFileDialogs({longPath});
    EXPECT_EQ(Command(CMD_SAVE_AS), 0);
    boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not write file " + longName + "!");
    EXPECT_FALSE(fs::exists(longPath));
    EXPECT_EQ(std::string(DocumentPath), document);
    EXPECT_EQ(Caption(), CaptionOf(DOCUMENT_NAME));
    EXPECT_EQ(DocumentModified, 1);
}

} // namespace

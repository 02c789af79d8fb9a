// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is one whole lesson, played through the real event
// path of the whole program: the student builds a world with the mouse,
// types five lines with the symbol keyboard and the keyboard, inspects each
// (ticks and 확인), saves the document as 논리-연습 1.sem in a folder whose
// name holds spaces, quits, starts the program again on that file and finds
// the same lines and world, and the same marks. Then quillo-check, run on
// the file, gives the answers that the marks showed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "panels/inspector.h"
#include "resources/menus.h"
#include "shell/document_commands.h"
#include "tests/board/mouse_world.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Where the student clicks each key of the symbol keyboard: its middle.
struct KeyPlace {
    const char* label; // UTF-8
    int x, y;
};
const KeyPlace KeyPlaces[] = {
    /* label      x    y */
    {"원",        50,  35},
    {"삼각형",    160, 35},
    {"크다",      50,  65},
    {"중간",      105, 65},
    {"작다",      160, 65},
    {"왼쪽",      50,  95},
    {"Enter",     275, 95},
    {"∧",         82,  125},
    {"→",         160, 125},
    {"∀",         238, 125},
    {"∃",         277, 125},
    {"a",         85,  155},
    {"c",         135, 155},
    {"(",         160, 155},
    {")",         210, 155},
    {"x",         235, 155},
    {"y",         260, 155},
};

// One line as the student makes it: "{label}" is a click on that key of the
// symbol keyboard, any other character is typed on the keyboard. After it,
// the line is ended with Enter, on the keyboard or (byPanel) on the panel.
struct LessonLine {
    const char* script;
    int byPanel;
    int answers[3]; // what the program must find: well formed, sentence, true
};
const LessonLine LessonLines[] = {
    {"({크다}(a) {∧} {원}(a))",             0, {1, 1, 1}},
    {"{왼쪽}{(}a, {c}3{)}",                 1, {1, 1, 1}},
    {"{∃}x ({원}(x) {∧} {중간}(x))",        0, {1, 1, 0}}, // the only circle is large
    {"{∀}{x} ({삼각형}(x) {→} {작다}({y}))", 0, {1, 0, 0}}, // y is free
    {"{∀}x ({원}(x) {→}",                   0, {0, 0, 0}}, // cut short
};
constexpr int LINE_COUNT = (int)(sizeof LessonLines / sizeof LessonLines[0]);

// The line's text, the keys' labels in place of their braces, as cp949.
std::string LineText(const char* script)
{
    std::string utf8;
    for (const char* p = script; *p; p++)
        if (*p != '{' && *p != '}')
            utf8 += *p;
    return Cp949(utf8);
}

void ClickPanelKey(const std::string& label)
{
    for (const KeyPlace& k : KeyPlaces)
        if (label == k.label) {
            TestMouseClick(KeyboardWindow, MOUSE_LBUTTON, k.x, k.y);
            ProcessPendingEvents();
            return;
        }
    ADD_FAILURE() << "no key " << label;
}

void PlayScript(const char* script)
{
    for (const char* p = script; *p; p++) {
        if (*p == '{') {
            const char* end = std::strchr(p, '}');
            ClickPanelKey(std::string(p + 1, end));
            p = end;
        } else {
            const char typed[2] = {*p, 0};
            TestType(typed);
        }
    }
    ProcessPendingEvents();
}

// Ticks Yes for all three questions, presses 확인 and turns the marks back
// into the program's answers: "O.K." on a Yes means yes, " X" means no.
struct Answers {
    int wellFormed, sentence, isTrue;
};
Answers InspectCurrentLine()
{
    const int yes[3] = {1, 1, 1};
    TickInspectorAnswers(InspectorWindow, yes);
    PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
    int seen[3];
    for (int q = 0; q < 3; q++) {
        EXPECT_NE(InspectorVerdict(q), VERDICT_NONE) << q;
        seen[q] = InspectorVerdict(q) == VERDICT_MATCHES;
    }
    EXPECT_EQ(GetFocus(), FormulaWindow); // 확인 gives the caret back
    return {seen[0], seen[1], seen[2]};
}

// Inspects every line from the first, moving down with the arrow key.
std::vector<Answers> InspectEveryLine()
{
    for (int i = 0; i < LINE_COUNT; i++)
        TestKey(KEY_UP, 0, "");
    std::vector<Answers> seen;
    for (int i = 0; i < LINE_COUNT; i++) {
        if (i > 0)
            TestKey(KEY_DOWN, 0, "");
        ProcessPendingEvents();
        EXPECT_EQ(CaretRow, i);
        seen.push_back(InspectCurrentLine());
    }
    EXPECT_TRUE(TestTakeBoxes().empty());
    return seen;
}

void ExpectAnswers(const std::vector<Answers>& seen)
{
    ASSERT_EQ((int)seen.size(), LINE_COUNT);
    for (int i = 0; i < LINE_COUNT; i++) {
        const int* want = LessonLines[i].answers;
        EXPECT_EQ(seen[i].wellFormed, want[0]) << "line " << i + 1;
        EXPECT_EQ(seen[i].sentence, want[1]) << "line " << i + 1;
        EXPECT_EQ(seen[i].isTrue, want[2]) << "line " << i + 1;
    }
}

std::string Caption()
{
    char text[600];
    GetWindowCaption(MainWindow, text, sizeof text);
    return text;
}

// Runs quillo-check on path; its standard output and error, and its status.
std::string RunChecker(const std::string& path, int* status)
{
    std::string command = std::string("'") + QUILLO_CHECK_PROGRAM + "' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return "";
    }
    std::string output;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

class WholeLesson : public QuilloApp {
private:
    ScratchFolder root{"quillo lesson"}; // removed with all in it after the test

protected:
    fs::path folder; // root/3학년 2반 과제
    void SetUp() override
    {
        folder = root.path / fs::u8path("3학년 2반 과제");
        fs::create_directories(folder);
        TestTakeBoxes();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }
};

TEST_F(WholeLesson, BuildTypeInspectSaveQuitReopenAndCheck)
{
    const std::string path = (folder / fs::u8path("논리-연습 1.sem")).string();
    const std::string caption = Cp949(" Quillo - (논리-연습 1.sem)");

    // The world, with the mouse.
    Start();
    mouse_world::Build(RurAvezoWindow);
    mouse_world::ExpectWorld();

    // Five lines, with the symbol keyboard and the keyboard.
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    ProcessPendingEvents();
    for (int i = 0; i < LINE_COUNT; i++) {
        PlayScript(LessonLines[i].script);
        EXPECT_EQ(std::string(CurrentLine), LineText(LessonLines[i].script)) << Utf8(CurrentLine);
        if (i + 1 == LINE_COUNT)
            break;
        if (LessonLines[i].byPanel)
            ClickPanelKey("Enter");
        else
            TestKey(KEY_RETURN, 0, "");
        ProcessPendingEvents();
    }
    ASSERT_EQ(FormulaLines.count, LINE_COUNT);
    EXPECT_EQ(DocumentModified, 1);

    // The inspections.
    std::vector<Answers> before = InspectEveryLine();
    ExpectAnswers(before);

    // Save: the document is untitled, so the dialog asks for a name.
    TestAnswerFileDialogs({(folder / fs::u8path("논리-연습 1")).string()});
    EXPECT_EQ(SendMessage(MainWindow, MSG_COMMAND, CMD_SAVE, 0), 1);
    ProcessPendingEvents();
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Caption(), caption);

    // Quit: nothing is unsaved, so Alt+X asks nothing.
    TestKey('X', ACCEL_ALT, "x");
    EXPECT_TRUE(TestTakeBoxes().empty());
    ASSERT_FALSE(ProgramRunning());
    EXPECT_EQ(FinishRun(), 0);
    StopProgram();

    // Start again on the saved file: the same lines, the same world, the same marks.
    Start(path.c_str());
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Caption(), caption);
    EXPECT_EQ(DocumentModified, 0);
    ASSERT_EQ(FormulaLines.count, LINE_COUNT);
    for (int i = 0; i < LINE_COUNT; i++)
        EXPECT_EQ(std::string(FormulaLines.lines[i]), LineText(LessonLines[i].script)) << i;
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(std::string(CurrentLine), LineText(LessonLines[0].script));
    mouse_world::ExpectWorld();
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    ProcessPendingEvents();
    std::vector<Answers> after = InspectEveryLine();
    ExpectAnswers(after);
    EXPECT_EQ(DocumentModified, 0);

    // The checker agrees with what the window showed.
    int status = 0;
    std::string output = RunChecker(path, &status);
    EXPECT_EQ(status, 0) << output;
    std::string expected;
    for (int i = 0; i < LINE_COUNT; i++)
        expected += path + ":" + std::to_string(i + 1) + ": " + std::to_string(after[i].wellFormed) + " " +
                    std::to_string(after[i].sentence) + " " + std::to_string(after[i].isTrue) + "\n";
    EXPECT_EQ(output, expected);
}

} // namespace

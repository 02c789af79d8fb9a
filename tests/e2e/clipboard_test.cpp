// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, copy and paste through the system clipboard and the real event path:
// a table of clipboard texts pasted with Ctrl+V into a line, with the lines
// and the caret they give and the box that names what was left out; the line
// another program reads after Ctrl+C and Ctrl+X; and paste and cut as steps
// of the edit history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/formula_lines.h"
#include "panels/edit_history.h"
#include "panels/editor_model.h"
#include "panels/handles.h"
#include "resources/menus.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sem_document.h"
#include "tests/support/test_output.h"

namespace {

std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < FormulaLines.count; i++)
        lines.push_back(Utf8(i == CaretRow ? CurrentLine : FormulaLines.lines[i]));
    return lines;
}

void Key(int key, int modifiers = 0)
{
    TestKey(key, modifiers, "");
    ProcessPendingEvents();
}

// The texts of the boxes shown since the last look, as UTF-8, one a line.
std::string Boxes()
{
    std::string text;
    for (const TestBox& box : TestTakeBoxes()) {
        EXPECT_EQ(box.caption, "Quillo");
        text += (text.empty() ? "" : "\n--\n") + Utf8(box.text);
    }
    return text;
}

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += piece;
    return text;
}

const char LEFT_OUT[] = "이 언어에 없는 글자는 빼고 붙였습니다: ";
const char LINE_TOO_LONG[] = "한 줄은 511바이트까지라서 넘친 부분은 빼고 붙였습니다.";

struct PasteCase {
    const char* name;
    std::string clipboard;          // UTF-8
    std::vector<std::string> lines; // after Ctrl+V into "a|b" (the caret between a and b)
    int row, column;                // the caret after it
    std::string box;                // "" for none
};

const std::string LONG_LINE = Repeat("x", 600);
const std::string SIXTY_LINES = Repeat("y\n", 60);

const PasteCase PASTE_CASES[] = {
    {"plain text", "x, y", {"ax, yb"}, 0, 5, ""},
    {"ASCII look-alikes", "~(a & b) | c = d", {"a∼(a ∧ b) ∨ c ＝ db"}, 0, 21, ""},
    {"arrows and not signs", "¬a ⇒ b ⇔ ￢c ～", {"a∼a → b ↔ ∼c ∼b"}, 0, 19, ""},
    {"full-width forms", "ａ＝ｂ，（ｃ０）　ｘ", {"aa＝b,(c0) xb"}, 0, 12, ""},
    {"predicate syllables and others", "사각형(a) 가나\t다", {"a사각형(a) 가 다b"}, 0, 16, std::string(LEFT_OUT) + "나"},
    {"capitals, plain and full-width", "P(a) Ｑ", {"a(a) b"}, 0, 5, std::string(LEFT_OUT) + "P, Ｑ"},
    {"characters code page 949 lacks, controls", "x\xF0\x9F\x98\x80\x07y\xF0\x9F\x98\x80", {"axyb"}, 0, 3,
     std::string(LEFT_OUT) + "U+1F600, U+0007"},
    {"every kind of line break", "x\ny\r\nz\rw", {"axb", "y", "z", "w"}, 3, 1, ""},
    {"a break first and last", "\nx\n", {"ab", "x", ""}, 2, 0, ""},
    {"a line over 511 bytes", LONG_LINE, {"a" + Repeat("x", 509) + "b"}, 0, 510, LINE_TOO_LONG},
    {"more than 50 lines", SIXTY_LINES, {}, 49, 1, "문서는 50줄까지라서 남은 11줄은 빼고 붙였습니다."},
    {"more than 20 characters left out", "fghijklmnopqrstFGHIJKLMN!x", {"axb"}, 0, 2,
     std::string(LEFT_OUT) + "f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, F, G, H, I, J 외 5가지"},
};

class Clipboard : public QuilloApp {
public:
    void SetUp() override
    {
        Start();
        SetFocus(FormulaWindow);
        TestType("ab");
        Key(KEY_LEFT);
        ProcessPendingEvents();
        TestTakeBoxes();
    }
};

TEST_F(Clipboard, PasteTakesTheLanguagesCharactersAndSaysWhatItLeftOut)
{
    for (const PasteCase& c : PASTE_CASES) {
        SCOPED_TRACE(c.name);
        StopProgram();
        SetUp();
        TestSetClipboard(c.clipboard);
        Key('V', ACCEL_CONTROL);
        std::vector<std::string> expected = c.lines;
        if (expected.empty()) { // more than 50 lines: "ayb" and 49 lines of "y"
            expected.push_back("ayb");
            for (int i = 1; i < MAX_FORMULA_LINES; i++)
                expected.push_back("y");
        }
        EXPECT_EQ(Lines(), expected);
        EXPECT_EQ(CaretRow, c.row);
        EXPECT_EQ(CaretColumn, c.column);
        EXPECT_EQ(Boxes(), c.box);
        EXPECT_EQ(DocumentModified, 1);
        // One step: Ctrl+Z gives the line back as it was, with its caret.
        Key('Z', ACCEL_CONTROL);
        EXPECT_EQ(Lines(), std::vector<std::string>{"ab"});
        EXPECT_EQ(CaretColumn, 1);
        EXPECT_EQ(DocumentModified, 1) << "\"ab\" is still typed";
    }
}

TEST_F(Clipboard, NothingToPasteChangesNothing)
{
    int beeps = TestBeepCount();
    TestSetClipboard("");
    Key('V', ACCEL_CONTROL);
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    EXPECT_EQ(Boxes(), "");

    TestSetClipboard("!?#");
    Key('V', ACCEL_CONTROL);
    EXPECT_EQ(Lines(), std::vector<std::string>{"ab"});
    EXPECT_EQ(Boxes(), std::string(LEFT_OUT) + "!, ?, #");
    EXPECT_EQ(UndoableSteps(), 1) << "the paste that put nothing in is no step";
    Key('Z', ACCEL_CONTROL);
    EXPECT_EQ(Lines(), std::vector<std::string>{""});
}

// What another program reads: the line as the editor shows it, in Unicode.
TEST_F(Clipboard, CopyAndCutPutTheLineAsShown)
{
    ScratchFolder folder("quillo-clipboard");
    std::string path = folder / "copy.sem";
    const char* line = "∀x (원(x) → ∼사각형(x)) ∧ a ＝ c0 ≠ b";
    ASSERT_TRUE(WriteSemDocument(path, {line, "크다(a)"}, {}));
    StopProgram();
    Start(path.c_str());
    SetFocus(FormulaWindow);

    Key('C', ACCEL_CONTROL);
    EXPECT_EQ(TestClipboard(), line);
    EXPECT_EQ(Lines(), (std::vector<std::string>{line, "크다(a)"}));
    EXPECT_EQ(DocumentModified, 0);

    Key(KEY_DOWN);
    Key('X', ACCEL_CONTROL);
    EXPECT_EQ(TestClipboard(), "크다(a)");
    EXPECT_EQ(Lines(), std::vector<std::string>{line});
    EXPECT_EQ(DocumentModified, 1);

    // Pasted back, the line is what it was, character for character.
    Key(KEY_HOME);
    Key(KEY_RETURN); // a new line above
    Key('V', ACCEL_CONTROL);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"크다(a)", line}));
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath("pasted-line.png").c_str()), 1);

    // Each is one step of the history.
    Key('Z', ACCEL_CONTROL);
    Key('Z', ACCEL_CONTROL);
    Key('Z', ACCEL_CONTROL);
    EXPECT_EQ(Lines(), (std::vector<std::string>{line, "크다(a)"}));
    EXPECT_EQ(CaretRow, 1);
    EXPECT_EQ(DocumentModified, 0);
}

// While a found world is shown the document stays as it is: copy works, cut
// and paste beep.
TEST_F(Clipboard, CutAndPasteWaitWhileAFoundWorldIsShown)
{
    ScratchFolder folder("quillo-clipboard");
    std::string path = folder / "held.sem";
    ASSERT_TRUE(WriteSemDocument(path, {"원(a)"}, {{0, 0, MakeKind(SHAPE_CIRCLE, SIZE_LARGE), 1}}));
    StopProgram();
    Start(path.c_str());
    SendMessage(MainWindow, MSG_COMMAND, CMD_FIND_OTHER_VALUE, 0);
    ProcessPendingEvents();
    TestTakeBoxes();
    TestSetClipboard("x");
    int beeps = TestBeepCount();
    Key('V', ACCEL_CONTROL);
    Key('X', ACCEL_CONTROL);
    EXPECT_EQ(TestBeepCount(), beeps + 2);
    EXPECT_EQ(Lines(), std::vector<std::string>{"원(a)"});
    Key('C', ACCEL_CONTROL);
    EXPECT_EQ(TestClipboard(), "원(a)");
    EXPECT_EQ(Boxes(), "");
}

} // namespace

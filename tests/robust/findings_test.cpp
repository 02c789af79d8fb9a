// SPDX-License-Identifier: GPL-3.0-or-later
// What the random use found, each kept as the smallest case that shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "panels/inspector.h"
#include "tests/robust/robust_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/inspector_buttons.h"

namespace {

using namespace robust;

// A document of these formula lines (cp949) and cell lines, the rest empty.
std::string SemText(const std::vector<std::string>& lines, const std::vector<std::string>& cells)
{
    std::string text = "** Editing this file is not recommended. **\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    text += "**\r\n";
    for (size_t c = 0; c < 64; c++)
        text += (c < cells.size() ? cells[c] : "  0  0") + "\r\n";
    return text;
}

class Findings : public QuilloApp {
protected:
    ScratchFolder folder{"quillo-robust-findings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

// The first inspection of a run, of a sentence that is one atom, once
// referred to an element of an empty operand list in the fast evaluator,
// which the undefined-behaviour sanitizer stops at. This must stay the
// first inspection of its process: later ones find the list's storage there.
TEST_F(Findings, TheFirstInspectionOfARunMayBeOfOneAtom)
{
    std::string document = folder / "atom.sem";
    WriteBytes(document, SemText({Cp949("작다(a)")}, {"  3  1"}));
    Start(document.c_str());
    PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
    EXPECT_TRUE(TestTakeBoxes().empty());
    for (int q = 0; q < 3; q++)
        EXPECT_NE(InspectorVerdict(q), VERDICT_NONE) << "question " << q;
}

// A right click on the editor's scroll bar once opened the toolkit's own
// scroll-bar menu, a modal menu that nothing of the program answers: under
// test the program froze there. Now the click does nothing.
TEST_F(Findings, ARightClickOnTheEditorsScrollBarOpensNothing)
{
    std::string document = folder / "long.sem";
    WriteBytes(document, SemText(std::vector<std::string>(50, "x"), {}));
    Start(document.c_str());
    ASSERT_EQ(FormulaLines.count, 50);
    Rect client = GetClientRect(FormulaWindow);
    Rect outer = TestWindowRect(FormulaWindow);
    int barWidth = (outer.right - outer.left) - 2 - client.right; // inside the one-pixel border
    ASSERT_GT(barWidth, 4) << "the scroll bar is not shown";

    TestMouseClick(FormulaWindow, MOUSE_RBUTTON, client.right + barWidth / 2, client.bottom / 2);
    ProcessPendingEvents();
    EXPECT_FALSE(TestModalOpen());
    EXPECT_TRUE(TestTakePopups().empty());
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(BrokenInvariant(), "");
    EXPECT_EQ(DocumentModified, 0);
}

// A line read from a file may hold two-byte halves in runs of odd length.
// Removing the one-byte character between two such runs once left the caret
// between the two bytes of the pair the runs then formed.
TEST_F(Findings, RemovingTheByteBetweenTwoUnpairedHalvesKeepsTheCaretOffThePair)
{
    const std::string LINE = "\xB9\xC4\xB2L\xBF\xA2"; // 2 halves, 1 half, "L", 2 halves
    struct Case {
        const char* what;
        int lefts;  // Left presses from the end of the line
        int key;    // then this key
    } const CASES[] = {
        /* what                    lefts key */
        {"Backspace after the L",  1,    KEY_BACK},
        {"Delete on the L",        2,    KEY_DELETE},
    };
    std::string document = folder / "halves.sem";
    WriteBytes(document, SemText({LINE}, {}));
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Start(document.c_str());
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
        TestKey(KEY_END, 0, "");
        for (int i = 0; i < c.lefts; i++)
            TestKey(KEY_LEFT, 0, "");
        ASSERT_EQ(CaretColumn, 3 + (c.lefts == 1));
        TestKey(c.key, 0, "");
        ProcessPendingEvents();
        EXPECT_EQ(std::string(CurrentLine), "\xB9\xC4\xB2\xBF\xA2");
        EXPECT_EQ(BrokenInvariant(), "");
        EXPECT_EQ(CaretColumn, 2);
        StopProgram();
    }
}

} // namespace

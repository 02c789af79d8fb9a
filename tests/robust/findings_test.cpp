// What the random use found, each kept as the smallest case that shows it.
#include <gtest/gtest.h>

#include <string>

#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "tests/robust/robust_support.h"
#include "tests/support/app_fixture.h"

namespace {

using namespace robust;

class Findings : public QuilloApp {
protected:
    ScratchFolder folder{"findings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

// A right click on the editor's scroll bar once opened the toolkit's own
// scroll-bar menu, a modal menu that nothing of the program answers: under
// test the program froze there. Now the click does nothing.
TEST_F(Findings, ARightClickOnTheEditorsScrollBarOpensNothing)
{
    std::string document = folder / "long.sem";
    std::string text = "** Editing this file is not recommended. **\r\n";
    for (int i = 0; i < 50; i++)
        text += "x\r\n";
    text += "**\r\n";
    for (int c = 0; c < 64; c++)
        text += "  0  0\r\n";
    WriteBytes(document, text);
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

} // namespace

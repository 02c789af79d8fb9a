// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the formula editor inside the whole program:
// keys typed from the start reach the editor, a document longer than the
// panel is read and then walked with Down, the view follows the current line,
// and a click gives the editor the focus.
#include <gtest/gtest.h>

#include <cstring>

#include "panels/editor_model.h"
#include "panels/font.h"
#include "panels/handles.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/panel_cell.h"
#include "tests/support/app_fixture.h"

namespace {

class EditorInProgram : public QuilloApp {
protected:
    int cellWidth = 0, rowHeight = 0;
    void MeasureCell() {
        FontCell cell = MeasurePanelCell(FormulaWindow);
        cellWidth = cell.width;
        rowHeight = cell.height;
    }
    int MarkerShown(int row) {
        for (int y = row * rowHeight; y < (row + 1) * rowHeight; y++)
            for (int x = 0; x < cellWidth; x++) {
                unsigned p = TestPixel(FormulaWindow, x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128) return 1;
            }
        return 0;
    }
};

TEST_F(EditorInProgram, ALongDocumentIsWalkedAndEditedInView) {
    Start(QUILLO_EXAMPLES "/first-lesson.sem");
    TestTakeBoxes();
    MeasureCell();
    // The rows the current line may take with its caret bar in sight below it.
    int rows = (GetClientRect(FormulaWindow).bottom - 2) / rowHeight;
    ASSERT_GT(FormulaLines.count, rows) << "the example must be longer than the panel";
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(GetScrollPosition(FormulaWindow), 0);
    EXPECT_STREQ(CurrentLine, FormulaLines.lines[0]);
    EXPECT_TRUE(MarkerShown(0));

    // Keys reach the editor, which the main window gave the focus at start-up.
    int last = FormulaLines.count - 1;
    for (int i = 0; i < last; i++) TestKey(KEY_DOWN, 0, "");
    ProcessPendingEvents();
    EXPECT_EQ(CaretRow, last);
    int top = GetScrollPosition(FormulaWindow);
    EXPECT_EQ(top, last - rows + 1);
    EXPECT_TRUE(MarkerShown(last - top));
    EXPECT_FALSE(MarkerShown(0));
    WindowHandle owner = nullptr;
    Rect caret{};
    ASSERT_TRUE(TestCaretVisible(&owner, &caret));
    EXPECT_LE(caret.bottom, GetClientRect(FormulaWindow).bottom);

    std::string before = CurrentLine;
    TestKey(KEY_END, 0, "");
    TestType(" x");
    ProcessPendingEvents();
    EXPECT_EQ(std::string(CurrentLine), before + " x");
    EXPECT_EQ(DocumentModified, 1);

    // A click on the top row: that line becomes current, the editor takes the focus.
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 5 * cellWidth + cellWidth / 2, rowHeight / 2);
    ProcessPendingEvents();
    EXPECT_EQ(CaretRow, top);
    EXPECT_EQ(CaretColumn, 0);
    EXPECT_EQ(GetFocus(), FormulaWindow);
    EXPECT_STREQ(FormulaLines.lines[last], (before + " x").c_str());
    ASSERT_TRUE(TestCaretVisible(&owner, &caret));
    EXPECT_EQ(owner, FormulaWindow);
    EXPECT_EQ(caret.left, 5 * cellWidth);
    EXPECT_EQ(caret.top, rowHeight);
}

} // namespace

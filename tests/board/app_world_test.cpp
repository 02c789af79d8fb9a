// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the RurAvezo.cells view inside the whole program: a
// world built with the mouse on the real panel is the world an inspection
// sees, and the panel stands where the main window puts it.
#include "mouse_world.h"
#include "panels/handles.h"
#include "tests/support/app_fixture.h"
#include "tests/support/test_output.h"
#include "panels/document_context.h"

namespace {

class BoardInProgram : public QuilloApp {};

TEST_F(BoardInProgram, InspectionSeesTheWorldBuiltWithTheMouse) {
    Start();
    ASSERT_NE(RurAvezoWindow, nullptr);
    Rect client = GetClientRect(RurAvezoWindow);
    EXPECT_EQ(client.right - client.left, 348); // 350 x 300 with a one-pixel border
    EXPECT_EQ(client.bottom - client.top, 298);
    mouse_world::Build(RurAvezoWindow);
    mouse_world::ExpectWorld();
    mouse_world::ExpectInspections();
    EXPECT_EQ(TestTakeBoxes().size(), 0u);
    EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath("quillo_with_board.png").c_str()), 1);
}

// A press in the editor that is released over the board changes nothing there.
TEST_F(BoardInProgram, PressInTheEditorReleasedOverTheBoard) {
    Start();
    TestTakePopups();
    int beeps = TestBeepCount();
    TestMouseDrag(FormulaWindow, MOUSE_LBUTTON, 40, 40, RurAvezoWindow, 30, 30);
    TestMouseDrag(FormulaWindow, MOUSE_RBUTTON, 40, 40, RurAvezoWindow, 320, 30);
    ProcessPendingEvents();
    for (const Cell& cell : RurAvezo.cells) EXPECT_EQ(cell.kind, KIND_EMPTY);
    EXPECT_EQ(TestBeepCount(), beeps);
    EXPECT_EQ(TestTakePopups().size(), 0u);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the pop-up menu of the right button: where it
// opens and where it does not, its items, the three size commands and the
// names, each chosen through the menu as a student would.
#include <string>

#include "board_host.h"
#include "../support/cp949.h"
#include "panels/document_context.h"

namespace {

// A right click on an object puts it back and opens the menu at the click,
// in screen coordinates; the menu lists the sizes, then the names.
TEST_F(BoardTest, RightClickOnObjectOpensTheMenuThere) {
    PutObject(3, 2, 5, 1);
    Repaint();
    Spot at = SquareSpot(3, 2);
    Click(MOUSE_RBUTTON, at);
    EXPECT_EQ(CellAt(3, 2).kind, 5);
    EXPECT_EQ(CellAt(3, 2).label, 1);
    std::vector<TestPopup> popups = TestTakePopups();
    ASSERT_EQ(popups.size(), 1u);
    Point screen = ClientToScreen(panel, {at.x, at.y});
    EXPECT_EQ(popups[0].screenX, screen.x);
    EXPECT_EQ(popups[0].screenY, screen.y);

    std::vector<std::string> wanted = {Cp949("크게 (&B)"), Cp949("보통으로 (&M)"), Cp949("작게 (&S)"),
                                       "a", "b", "c", "d", "e"};
    for (int n = 0; n <= 9; n++) wanted.push_back("c" + std::to_string(n));
    wanted.push_back(Cp949("지우기"));
    // Every wanted item in this order (a separator or the sub-menu's own
    // title may stand between them).
    size_t next = 0;
    for (const std::string& item : popups[0].items)
        if (next < wanted.size() && item == wanted[next]) next++;
    EXPECT_EQ(next, wanted.size()) << "missing from " << next << ": " << Utf8(wanted[next < wanted.size() ? next : 0]);
}

// No menu on an empty square, beside the board, on the palette, or after a
// refused right drop; a left click never opens one.
TEST_F(BoardTest, MenuOpensOnlyOnAnObject) {
    PutObject(0, 0, 1, 0);
    PutObject(1, 0, 4, 0);
    Repaint();
    Click(MOUSE_RBUTTON, SquareSpot(5, 5));
    Click(MOUSE_RBUTTON, BESIDE);
    Click(MOUSE_RBUTTON, SlotSpot(0));
    Click(MOUSE_LBUTTON, SquareSpot(0, 0));
    int beeps = TestBeepCount();
    Drag(MOUSE_RBUTTON, SquareSpot(0, 0), SquareSpot(1, 0)); // refused: back to (0, 0)
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    Drag(MOUSE_RBUTTON, SlotSpot(2), SquareSpot(1, 0));      // refused: nothing made
    EXPECT_EQ(TestBeepCount(), beeps + 2);
    Drag(MOUSE_RBUTTON, SquareSpot(1, 0), BESIDE);           // removed: nothing to open on
    EXPECT_EQ(TestTakePopups().size(), 0u);
    EXPECT_EQ(CellAt(0, 0).kind, 1);
    EXPECT_EQ(CellAt(1, 0).kind, KIND_EMPTY);
}

// A right drag opens the menu on the object at its new square, and the
// command chosen there changes that object.
TEST_F(BoardTest, RightDragOpensTheMenuAtTheNewSquare) {
    PutObject(0, 0, 2, 2);
    Repaint();
    TestAnswerPopupMenus({CMD_SIZE_SMALL});
    Drag(MOUSE_RBUTTON, SquareSpot(0, 0), SquareSpot(6, 3));
    std::vector<TestPopup> popups = TestTakePopups();
    ASSERT_EQ(popups.size(), 1u);
    Point screen = ClientToScreen(panel, {SquareSpot(6, 3).x, SquareSpot(6, 3).y});
    EXPECT_EQ(popups[0].screenX, screen.x);
    EXPECT_EQ(popups[0].screenY, screen.y);
    EXPECT_EQ(CellAt(0, 0).kind, KIND_EMPTY);
    EXPECT_EQ(CellAt(6, 3).kind, 3);
    EXPECT_EQ(CellAt(6, 3).label, 2);

    // From the palette: a new medium triangle, then named at once.
    TestAnswerPopupMenus({CMD_LABEL_FIRST + 3});
    Drag(MOUSE_RBUTTON, SlotSpot(2), SquareSpot(2, 7));
    EXPECT_EQ(TestTakePopups().size(), 1u);
    EXPECT_EQ(CellAt(2, 7).kind, 8);
    EXPECT_EQ(CellAt(2, 7).label, 4);
}

// The size commands keep the shape and set the size.
TEST_F(BoardTest, SizeCommandsKeepTheShape) {
    struct {
        int kind, command, result;
    } cases[] = {
        /* kind  command          result */
        {9, CMD_SIZE_LARGE, 7},   // small triangle -> large triangle
        {1, CMD_SIZE_SMALL, 3},   // large circle -> small circle
        {5, CMD_SIZE_MEDIUM, 5},  // medium square stays
        {3, CMD_SIZE_LARGE, 1},
        {3, CMD_SIZE_MEDIUM, 2},
        {4, CMD_SIZE_SMALL, 6},
        {6, CMD_SIZE_MEDIUM, 5},
        {6, CMD_SIZE_LARGE, 4},
        {7, CMD_SIZE_SMALL, 9},
        {8, CMD_SIZE_LARGE, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " command " << c.command);
        ClearGrid(RurAvezo);
        PutObject(4, 1, c.kind, 11);
        Repaint();
        TestAnswerPopupMenus({c.command});
        Click(MOUSE_RBUTTON, SquareSpot(4, 1));
        EXPECT_EQ(CellAt(4, 1).kind, c.result);
        EXPECT_EQ(CellAt(4, 1).label, 11);
        EXPECT_EQ(TestTakePopups().size(), 1u);
    }
}

// The purple pixels of the picture field of square (column, row).
int PurplePixels(WindowHandle panel, int column, int row) {
    int count = 0;
    for (int y = 0; y < 31; y++)
        for (int x = 0; x < 31; x++)
            count += TestPixel(panel, 13 + 34 * column + 2 + x, 13 + 34 * row + 2 + y) == PURPLE;
    return count;
}

// A command redraws the object through a paint: the picture shows the new size.
TEST_F(BoardTest, SizeCommandRedrawsTheSquare) {
    PutObject(2, 3, 1, 0);
    Repaint();
    int large = PurplePixels(panel, 2, 3);
    int paints = TestPaintCount(panel);
    TestAnswerPopupMenus({CMD_SIZE_SMALL});
    Click(MOUSE_RBUTTON, SquareSpot(2, 3));
    EXPECT_GT(TestPaintCount(panel), paints);
    int small = PurplePixels(panel, 2, 3);
    EXPECT_LT(small, large / 3);
    EXPECT_GT(small, 0);
    EXPECT_EQ(Pixel(13 + 34 * 2 + 2, 13 + 34 * 3 + 17), GREY); // the large disc's left edge is gone
}

// The pixels of a name (white) inside square (column, row)'s picture.
int WhitePixels(WindowHandle panel, int column, int row) {
    int count = 0;
    for (int y = 2; y < 33; y++)
        for (int x = 2; x < 33; x++) count += IsLight(TestPixel(panel, 13 + 34 * column + x, 13 + 34 * row + y));
    return count;
}

// Naming through the sub-menu: every name gives its label, "c3" is label 9,
// a new name replaces the old one, 지우기 takes it away, and a second object
// may bear the same name.
TEST_F(BoardTest, NamesFromTheSubMenu) {
    PutObject(1, 1, 1, 0);
    PutObject(5, 5, 4, 0);
    Repaint();
    EXPECT_EQ(WhitePixels(panel, 1, 1), 0);
    for (int command = CMD_LABEL_FIRST; command <= CMD_LABEL_LAST; command++) {
        TestAnswerPopupMenus({command});
        Click(MOUSE_RBUTTON, SquareSpot(1, 1));
        EXPECT_EQ(CellAt(1, 1).label, command - 46) << command;
    }
    TestAnswerPopupMenus({CMD_LABEL_FIRST + 8});
    Click(MOUSE_RBUTTON, SquareSpot(1, 1));
    EXPECT_EQ(CellAt(1, 1).label, 9);
    EXPECT_STREQ(LabelText(CellAt(1, 1).label), "c3");
    EXPECT_GT(WhitePixels(panel, 1, 1), 10);

    TestAnswerPopupMenus({CMD_LABEL_ERASE});
    Click(MOUSE_RBUTTON, SquareSpot(1, 1));
    EXPECT_EQ(CellAt(1, 1).label, 0);
    EXPECT_EQ(CellAt(1, 1).kind, 1);
    EXPECT_EQ(WhitePixels(panel, 1, 1), 0);

    TestAnswerPopupMenus({CMD_LABEL_FIRST, CMD_LABEL_FIRST});
    Click(MOUSE_RBUTTON, SquareSpot(1, 1));
    Click(MOUSE_RBUTTON, SquareSpot(5, 5));
    EXPECT_EQ(CellAt(1, 1).label, 1);
    EXPECT_EQ(CellAt(5, 5).label, 1);
}

// A dismissed menu changes nothing.
TEST_F(BoardTest, DismissedMenuChangesNothing) {
    PutObject(7, 0, 8, 6);
    Repaint();
    TestAnswerPopupMenus({0});
    Click(MOUSE_RBUTTON, SquareSpot(7, 0));
    EXPECT_EQ(TestTakePopups().size(), 1u);
    EXPECT_EQ(CellAt(7, 0).kind, 8);
    EXPECT_EQ(CellAt(7, 0).label, 6);
}

// A command that arrives when the last right release found no object under
// it (an empty square, beside the board, the palette) makes nothing.
TEST_F(BoardTest, CommandWithoutAnObjectChangesNothing) {
    const int commands[] = {CMD_SIZE_LARGE, CMD_SIZE_SMALL, CMD_LABEL_FIRST, CMD_LABEL_ERASE, 99};
    const Spot spots[] = {SquareSpot(2, 2), BESIDE, SlotSpot(1), {-20, -20}};
    for (const Spot& at : spots)
        for (int command : commands) {
            Drag(MOUSE_RBUTTON, SquareSpot(2, 2), at); // no drag: only the release point counts
            SendMessage(panel, MSG_COMMAND, (WParam)command, 0);
            ProcessPendingEvents();
            for (const Cell& cell : RurAvezo.cells) EXPECT_EQ(cell.kind, KIND_EMPTY);
        }
    EXPECT_EQ(TestTakePopups().size(), 0u);
}

} // namespace

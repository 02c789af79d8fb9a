// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is building the world with the mouse: dragging
// shapes from the palette, moving and removing objects, the beeps of refused
// drops, the white square under the pointer, the drag cursor, and where a
// press hits. Every case goes through the toolkit's real mouse events.
#include "board_host.h"
#include "panels/document_context.h"

namespace {

// Dragging a palette slot onto an empty square makes a medium object of that
// shape with no name, drawn at once without a repaint.
TEST_F(BoardTest, PaletteShapeOnEmptySquareMakesMediumObject) {
    struct {
        int slot, column, row, kind;
    } cases[] = {
        /* slot  column row  kind */
        {0, 0, 0, 2},
        {1, 7, 7, 5},
        {2, 3, 4, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        int beeps = TestBeepCount();
        int paints = TestPaintCount(panel);
        PutObject(c.column, c.row, KIND_EMPTY, 7); // a stale label in an empty square
        Drag(MOUSE_LBUTTON, SlotSpot(c.slot), SquareSpot(c.column, c.row));
        EXPECT_EQ(CellAt(c.column, c.row).kind, c.kind);
        EXPECT_EQ(CellAt(c.column, c.row).label, 0);
        EXPECT_EQ(TestBeepCount(), beeps);
        Spot mid = SquareSpot(c.column, c.row);
        EXPECT_EQ(Pixel(mid.x, mid.y), PURPLE);
        EXPECT_EQ(InsideCorner(c.column, c.row), GREY); // unlit once placed
        EXPECT_EQ(TestPaintCount(panel), paints);
    }
    int objects = 0;
    for (const Cell& cell : RurAvezo.cells) objects += cell.kind != KIND_EMPTY;
    EXPECT_EQ(objects, 3);
}

// A palette shape dropped anywhere but on an empty square beeps and makes nothing.
TEST_F(BoardTest, PaletteShapeRefusedBeepsAndMakesNothing) {
    PutObject(2, 2, 4, 3);
    Repaint();
    struct {
        const char* where;
        Spot at;
    } cases[] = {
        {"occupied square", SquareSpot(2, 2)},
        {"palette", SlotSpot(1)},
        {"beside the board", BESIDE},
        {"left of the panel", {-40, 100}},
        {"below the panel", {100, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        int beeps = TestBeepCount();
        Drag(MOUSE_LBUTTON, SlotSpot(0), c.at);
        EXPECT_EQ(TestBeepCount(), beeps + 1);
        EXPECT_EQ(GetCurrentCursor(), ArrowCursor);
        int objects = 0;
        for (const Cell& cell : RurAvezo.cells) objects += cell.kind != KIND_EMPTY;
        EXPECT_EQ(objects, 1);
        EXPECT_EQ(CellAt(2, 2).kind, 4);
        EXPECT_EQ(CellAt(2, 2).label, 3);
    }
}

// A board object moves to an empty square with its kind and name; the square
// it left is empty and grey.
TEST_F(BoardTest, ObjectMovesToEmptySquare) {
    PutObject(1, 1, 9, 9);
    Repaint();
    Drag(MOUSE_LBUTTON, SquareSpot(1, 1), SquareSpot(5, 6));
    EXPECT_EQ(CellAt(1, 1).kind, KIND_EMPTY);
    EXPECT_EQ(CellAt(5, 6).kind, 9);
    EXPECT_EQ(CellAt(5, 6).label, 9);
    Spot left = SquareSpot(1, 1);
    EXPECT_EQ(Pixel(left.x, left.y), GREY);
    EXPECT_EQ(InsideCorner(1, 1), GREY);
}

// Dropped on another object, a board object beeps and goes back to its own
// square with its name; the other object is untouched.
TEST_F(BoardTest, ObjectOntoOccupiedSquareReturnsWithItsName) {
    PutObject(0, 0, 1, 1);
    PutObject(4, 4, 6, 15);
    Repaint();
    int beeps = TestBeepCount();
    Drag(MOUSE_LBUTTON, SquareSpot(0, 0), SquareSpot(4, 4));
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    EXPECT_EQ(CellAt(0, 0).kind, 1);
    EXPECT_EQ(CellAt(0, 0).label, 1);
    EXPECT_EQ(CellAt(4, 4).kind, 6);
    EXPECT_EQ(CellAt(4, 4).label, 15);
    Spot home = SquareSpot(0, 0);
    EXPECT_EQ(Pixel(home.x - 12, home.y), PURPLE); // the large disc is back
    EXPECT_EQ(InsideCorner(0, 0), GREY);
}

// Off the board (palette, the margin, outside the panel), a board object
// leaves the world without a beep.
TEST_F(BoardTest, ObjectDraggedOffTheBoardIsRemoved) {
    struct {
        const char* where;
        Spot at;
    } cases[] = {
        {"palette", SlotSpot(2)},
        {"beside the board", BESIDE},
        {"right margin", {345, 150}},
        {"left of the panel", {-30, 60}},
        {"above the panel", {60, -30}},
        {"right of the panel", {500, 60}},
        {"below the panel", {60, 350}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        PutObject(3, 3, 5, 2);
        Repaint();
        int beeps = TestBeepCount();
        Drag(MOUSE_LBUTTON, SquareSpot(3, 3), c.at);
        EXPECT_EQ(CellAt(3, 3).kind, KIND_EMPTY);
        EXPECT_EQ(TestBeepCount(), beeps);
        EXPECT_EQ(GetCurrentCursor(), ArrowCursor);
        Spot mid = SquareSpot(3, 3);
        EXPECT_EQ(Pixel(mid.x, mid.y), GREY);
        for (const Cell& cell : RurAvezo.cells) EXPECT_EQ(cell.kind, KIND_EMPTY);
    }
}

// The drag as the toolkit reports it when the pointer leaves the panel: the
// release arrives here, nothing stays lifted, and the next press starts a new drag.
TEST_F(BoardTest, ReleaseOutsideThePanelEndsTheDrag) {
    PutObject(2, 5, 3, 4);
    Repaint();
    TestMouseDrag(panel, MOUSE_LBUTTON, SquareSpot(2, 5).x, SquareSpot(2, 5).y, neighbour, 100, 100);
    ProcessPendingEvents();
    EXPECT_EQ(CellAt(2, 5).kind, KIND_EMPTY);
    EXPECT_EQ(GetCurrentCursor(), ArrowCursor);
    // A release inside the panel now finds no drag: nothing appears.
    TestMouseRelease(panel, MOUSE_LBUTTON, SquareSpot(0, 0).x, SquareSpot(0, 0).y);
    ProcessPendingEvents();
    for (const Cell& cell : RurAvezo.cells) EXPECT_EQ(cell.kind, KIND_EMPTY);
}

// A click on an object lifts it and puts it back; a click on an empty square,
// beside the board or a press that began in another panel changes nothing.
TEST_F(BoardTest, ClicksLeaveTheWorldAsItWas) {
    PutObject(6, 1, 7, 5);
    Repaint();
    int beeps = TestBeepCount();
    Click(MOUSE_LBUTTON, SquareSpot(6, 1));
    EXPECT_EQ(CellAt(6, 1).kind, 7);
    EXPECT_EQ(CellAt(6, 1).label, 5);
    EXPECT_EQ(InsideCorner(6, 1), GREY);
    Spot mid = SquareSpot(6, 1);
    EXPECT_EQ(Pixel(mid.x, mid.y + 10), PURPLE);
    Click(MOUSE_LBUTTON, SquareSpot(2, 2));
    Click(MOUSE_LBUTTON, BESIDE);
    TestMouseDrag(neighbour, MOUSE_LBUTTON, 50, 50, panel, SquareSpot(4, 4).x, SquareSpot(4, 4).y);
    ProcessPendingEvents();
    EXPECT_EQ(TestBeepCount(), beeps);
    int objects = 0;
    for (const Cell& cell : RurAvezo.cells) objects += cell.kind != KIND_EMPTY;
    EXPECT_EQ(objects, 1);
    EXPECT_EQ(CellAt(6, 1).kind, 7);
    EXPECT_EQ(TestTakePopups().size(), 0u);
}

// While dragging, the empty square under the pointer is white and the one it
// left is grey again; an occupied square is never lit.
TEST_F(BoardTest, EmptySquareUnderThePointerIsLit) {
    PutObject(5, 5, 2, 0);
    Repaint();
    Spot from = SlotSpot(1);
    TestMousePress(panel, MOUSE_LBUTTON, from.x, from.y);
    TestMouseMove(panel, SquareSpot(1, 2).x, SquareSpot(1, 2).y);
    EXPECT_EQ(InsideCorner(1, 2), WHITE);
    EXPECT_EQ(Pixel(SquareSpot(1, 2).x, SquareSpot(1, 2).y), WHITE);
    TestMouseMove(panel, SquareSpot(1, 2).x + 10, SquareSpot(1, 2).y + 10); // same square
    EXPECT_EQ(InsideCorner(1, 2), WHITE);
    TestMouseMove(panel, SquareSpot(5, 5).x, SquareSpot(5, 5).y);
    EXPECT_EQ(InsideCorner(1, 2), GREY);
    EXPECT_EQ(InsideCorner(5, 5), GREY);
    TestMouseMove(panel, SquareSpot(6, 5).x, SquareSpot(6, 5).y);
    EXPECT_EQ(InsideCorner(6, 5), WHITE);
    TestMouseMove(panel, BESIDE.x, BESIDE.y);
    EXPECT_EQ(InsideCorner(6, 5), GREY);
    TestMouseRelease(panel, MOUSE_LBUTTON, BESIDE.x, BESIDE.y);
    ProcessPendingEvents();
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++) EXPECT_EQ(InsideCorner(c, r), GREY) << c << "," << r;
}

// The square an object was lifted from is lit, and it goes grey as soon as
// the pointer is elsewhere, even when the first move report is already far away.
TEST_F(BoardTest, SourceSquareUnlitWhenThePointerLeavesIt) {
    PutObject(0, 7, 4, 0);
    PutObject(2, 2, 5, 0);
    Repaint();
    TestMousePress(panel, MOUSE_LBUTTON, SquareSpot(0, 7).x, SquareSpot(0, 7).y);
    EXPECT_EQ(InsideCorner(0, 7), WHITE);
    EXPECT_EQ(Pixel(SquareSpot(0, 7).x, SquareSpot(0, 7).y), WHITE); // the picture is hidden
    TestMouseMove(panel, SquareSpot(6, 0).x, SquareSpot(6, 0).y);
    EXPECT_EQ(InsideCorner(0, 7), GREY);
    EXPECT_EQ(InsideCorner(6, 0), WHITE);
    TestMouseRelease(panel, MOUSE_LBUTTON, SquareSpot(6, 0).x, SquareSpot(6, 0).y);
    ProcessPendingEvents();
    EXPECT_EQ(CellAt(6, 0).kind, 4);
    EXPECT_EQ(InsideCorner(6, 0), GREY);
    // Next drag: the square just filled was the last lit one; lifting the
    // other object and moving onto an empty square still lights it.
    TestMousePress(panel, MOUSE_LBUTTON, SquareSpot(2, 2).x, SquareSpot(2, 2).y);
    TestMouseMove(panel, SquareSpot(0, 7).x, SquareSpot(0, 7).y);
    EXPECT_EQ(InsideCorner(0, 7), WHITE);
    EXPECT_EQ(InsideCorner(2, 2), GREY);
    TestMouseRelease(panel, MOUSE_LBUTTON, SquareSpot(0, 7).x, SquareSpot(0, 7).y);
    ProcessPendingEvents();
    EXPECT_EQ(CellAt(0, 7).kind, 5);
}

// The pointer shows a drag cursor of the shape while dragging and the arrow after.
TEST_F(BoardTest, DragCursorFollowsTheShape) {
    PutObject(0, 0, 3, 0); // small circle
    PutObject(0, 1, 6, 0); // small square
    PutObject(0, 2, 9, 0); // small triangle
    Repaint();
    CursorHandle seen[2][3];
    for (int shape = 0; shape < 3; shape++) {
        Spot board = SquareSpot(0, shape), slot = SlotSpot(shape);
        TestMousePress(panel, MOUSE_LBUTTON, board.x, board.y);
        seen[0][shape] = GetCurrentCursor();
        TestMouseRelease(panel, MOUSE_LBUTTON, board.x, board.y);
        EXPECT_EQ(GetCurrentCursor(), ArrowCursor);
        TestMousePress(panel, MOUSE_LBUTTON, slot.x, slot.y);
        seen[1][shape] = GetCurrentCursor();
        TestMouseMove(panel, SquareSpot(4, 4).x, SquareSpot(4, 4).y);
        EXPECT_EQ(GetCurrentCursor(), seen[1][shape]);
        TestMouseRelease(panel, MOUSE_LBUTTON, BESIDE.x, BESIDE.y);
        EXPECT_EQ(GetCurrentCursor(), ArrowCursor);
    }
    ProcessPendingEvents();
    for (int shape = 0; shape < 3; shape++) {
        SCOPED_TRACE(shape);
        EXPECT_NE(seen[0][shape], ArrowCursor);
        EXPECT_EQ(seen[0][shape], seen[1][shape]);
        EXPECT_NE(seen[0][shape], seen[0][(shape + 1) % 3]);
    }
}

// Where a press hits: the board from x, y = 13 to 284, the palette from
// x = 303 to 336 and y = 13 to 114. A hit on the palette makes an object
// on the empty square (4, 4); a hit on the board lifts the object there.
TEST_F(BoardTest, PressHitsBoardAndPaletteWithinTheirBorders) {
    struct {
        int x, y;
        int column, row;   // the object put under the point first, or -1
        int lifted;        // 1 when the press must lift that object
        int paletteKind;   // the kind the press takes from the palette, or 0
    } cases[] = {
        /*  x    y   column row lifted  palette */
        { 12,  20,   0,  0,  0,  0},  // left of the board's first grid line
        { 13,  13,   0,  0,  1,  0},  // the first grid line belongs to square (0, 0)
        {284, 284,   7,  7,  1,  0},
        {285, 100,   7,  2,  0,  0},  // the last grid line is outside the board
        {100, 285,   2,  7,  0,  0},
        {100,  12,   2,  0,  0,  0},
        {302,  50,  -1, -1,  0,  0},
        {303,  13,  -1, -1,  0,  2},
        {336,  46,  -1, -1,  0,  2},
        {320,  47,  -1, -1,  0,  5},
        {303, 114,  -1, -1,  0,  8},
        {336, 114,  -1, -1,  0,  8},
        {337,  50,  -1, -1,  0,  0},
        {320, 115,  -1, -1,  0,  0},
        {320,  12,  -1, -1,  0,  0},
        {345, 290,  -1, -1,  0,  0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at " << c.x << "," << c.y);
        ClearGrid(RurAvezo);
        if (c.column >= 0) PutObject(c.column, c.row, 4, 1);
        Repaint();
        TestMousePress(panel, MOUSE_LBUTTON, c.x, c.y);
        if (c.column >= 0) {
            EXPECT_EQ(CellAt(c.column, c.row).kind, c.lifted ? KIND_EMPTY : 4);
        }
        EXPECT_EQ(GetCurrentCursor() != ArrowCursor, c.lifted || c.paletteKind);
        TestMouseMove(panel, SquareSpot(4, 4).x, SquareSpot(4, 4).y);
        TestMouseRelease(panel, MOUSE_LBUTTON, SquareSpot(4, 4).x, SquareSpot(4, 4).y);
        ProcessPendingEvents();
        int expected = c.lifted ? 4 : c.paletteKind;
        EXPECT_EQ(CellAt(4, 4).kind, expected);
        if (c.column >= 0 && !c.lifted) {
            EXPECT_EQ(CellAt(c.column, c.row).kind, 4);
        }
    }
}

// The other button going down during a drag does not drop what is carried:
// the object lands where the drag ends.
TEST_F(BoardTest, SecondButtonDuringADragKeepsTheObject) {
    PutObject(1, 0, 8, 3);
    PutObject(1, 1, 2, 4);
    Repaint();
    TestMousePress(panel, MOUSE_LBUTTON, SquareSpot(1, 0).x, SquareSpot(1, 0).y);
    TestMouseMove(panel, SquareSpot(1, 1).x, SquareSpot(1, 1).y);
    TestMousePress(panel, MOUSE_RBUTTON, SquareSpot(1, 1).x, SquareSpot(1, 1).y);
    EXPECT_EQ(CellAt(1, 1).kind, 2); // the object under the pointer stays put
    TestMouseMove(panel, SquareSpot(3, 0).x, SquareSpot(3, 0).y);
    TestMouseRelease(panel, MOUSE_LBUTTON, SquareSpot(3, 0).x, SquareSpot(3, 0).y);
    TestMouseRelease(panel, MOUSE_RBUTTON, SquareSpot(3, 0).x, SquareSpot(3, 0).y);
    ProcessPendingEvents();
    EXPECT_EQ(CellAt(3, 0).kind, 8);
    EXPECT_EQ(CellAt(3, 0).label, 3);
    EXPECT_EQ(CellAt(1, 1).kind, 2);
    EXPECT_EQ(CellAt(1, 1).label, 4);
    EXPECT_EQ(CellAt(1, 0).kind, KIND_EMPTY);
}

} // namespace

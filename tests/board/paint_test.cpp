// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is what the board shows: the grid, the palette, the
// nine pictures at their sizes, the names in white on the objects, a repaint
// with nothing lit, and New emptying the board. Also the drawings themselves:
// every row of every picture and cursor has its size and legend.
#include <cstdlib>
#include <cstring>

#include "board_host.h"
#include "resources/pictures.h"
#include "tests/support/test_output.h"
#include "panels/document_context.h"

namespace {

// The drawings: 31 x 31 pictures of '#' and '.', 32 x 32 cursors of '#', '.'
// and ' ' with their hot spots on the shape, the ids where the view looks for them.
TEST(Pictures, RowsHaveTheirSizeAndLegend) {
    for (int k = 0; k < OBJECT_KINDS; k++)
        for (int y = 0; y < PICTURE_SIZE; y++) {
            const char* row = ObjectPictures[k][y];
            ASSERT_EQ(strlen(row), (size_t)PICTURE_SIZE) << "kind " << k + 1 << " row " << y;
            EXPECT_EQ(strspn(row, "#."), (size_t)PICTURE_SIZE) << "kind " << k + 1 << " row " << y;
        }
    struct {
        int id, hotX, hotY;
    } cursors[] = {{CURSOR_CIRCLE, 16, 15}, {CURSOR_SQUARE, 15, 17}, {CURSOR_TRIANGLE, 15, 17}};
    for (int i = 0; i < DRAG_CURSORS; i++) {
        const CursorPicture& c = DragCursorPictures[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.id, cursors[i].id);
        EXPECT_EQ(c.hotX, cursors[i].hotX);
        EXPECT_EQ(c.hotY, cursors[i].hotY);
        int black = 0;
        for (int y = 0; y < CURSOR_SIZE; y++) {
            ASSERT_EQ(strlen(c.rows[y]), (size_t)CURSOR_SIZE) << "row " << y;
            EXPECT_EQ(strspn(c.rows[y], "#. "), (size_t)CURSOR_SIZE) << "row " << y;
            for (int x = 0; x < CURSOR_SIZE; x++) black += c.rows[y][x] == '#';
        }
        EXPECT_NE(c.rows[c.hotY][c.hotX], ' ');
        EXPECT_GT(black, 50); // a checkered fill, not an outline alone
    }
}

// Where `colour` shows in the 31 x 31 field at client (x0, y0), in field
// pixels; WHITE stands for the near-white pixels of a name.
struct Extent {
    int left = 99, top = 99, right = -1, bottom = -1; // inclusive
};
Extent FieldExtent(WindowHandle panel, int x0, int y0, unsigned colour) {
    Extent e;
    for (int y = 0; y < 31; y++)
        for (int x = 0; x < 31; x++)
            if (colour == WHITE ? IsLight(TestPixel(panel, x0 + x, y0 + y)) : TestPixel(panel, x0 + x, y0 + y) == colour) {
                if (x < e.left) e.left = x;
                if (x > e.right) e.right = x;
                if (y < e.top) e.top = y;
                if (y > e.bottom) e.bottom = y;
            }
    return e;
}
// The same for the picture field of board square (column, row).
Extent ColourExtent(WindowHandle panel, int column, int row, unsigned colour) {
    return FieldExtent(panel, 13 + 34 * column + 2, 13 + 34 * row + 2, colour);
}

// Each kind shows its figure at its size, centred in the 31 x 31 field two
// pixels in from the square's corner, purple on light grey.
TEST_F(BoardTest, PicturesShowTheirKindAtItsSize) {
    struct {
        int kind, width, height;
    } figures[] = {
        /* kind  width height */
        {1, 31, 31}, {2, 21, 21}, {3, 15, 15},  // discs
        {4, 29, 29}, {5, 19, 19}, {6, 13, 13},  // squares
        {7, 31, 31}, {8, 23, 22}, {9, 17, 14},  // triangles, apex up
    };
    // Kind k on square ((k - 1) mod 8, 2 + (k - 1) div 8).
    for (const auto& f : figures) PutObject((f.kind - 1) % 8, 2 + (f.kind - 1) / 8, f.kind, 0);
    Repaint();
    for (const auto& f : figures) {
        SCOPED_TRACE(f.kind);
        int column = (f.kind - 1) % 8, row = 2 + (f.kind - 1) / 8;
        Extent e = ColourExtent(panel, column, row, PURPLE);
        EXPECT_EQ(e.right - e.left + 1, f.width);
        EXPECT_EQ(e.bottom - e.top + 1, f.height);
        EXPECT_EQ(e.left + e.right, 30);           // centred across
        EXPECT_LE(abs(e.top + e.bottom - 30), 1); // centred down, within a pixel
        int x0 = 13 + 34 * column + 2, y0 = 13 + 34 * row + 2;
        int topRowPurple = 0, bottomRowPurple = 0;
        for (int x = 0; x < 31; x++) {
            topRowPurple += TestPixel(panel, x0 + x, y0 + e.top) == PURPLE;
            bottomRowPurple += TestPixel(panel, x0 + x, y0 + e.bottom) == PURPLE;
        }
        if (f.kind >= 7) { // a point at the top, the whole base at the bottom
            EXPECT_EQ(topRowPurple, 1);
            EXPECT_EQ(bottomRowPurple, f.width);
        }
        if (f.kind >= 4 && f.kind <= 6) { // flat top
            EXPECT_EQ(topRowPurple, f.width);
        }
        if (f.kind <= 3) { // round top
            EXPECT_LT(topRowPurple, f.width / 2);
        }
    }
}

// The grid's lines are black from 13 to 285, the palette's outline and slot
// lines white, and the palette shows a medium circle, square and triangle.
TEST_F(BoardTest, PaintShowsGridAndPalette) {
    for (int k = 0; k <= 8; k++) {
        int at = 13 + 34 * k;
        EXPECT_EQ(Pixel(at, 13), BLACK) << k;
        EXPECT_EQ(Pixel(at, 285), BLACK) << k;
        EXPECT_EQ(Pixel(13, at), BLACK) << k;
        EXPECT_EQ(Pixel(285, at), BLACK) << k;
        EXPECT_EQ(Pixel(at, 286), GREY) << k;
        EXPECT_EQ(Pixel(286, at), GREY) << k;
    }
    EXPECT_EQ(Pixel(12, 13), GREY);
    EXPECT_EQ(Pixel(30, 30), GREY);
    for (int k = 0; k <= 3; k++) {
        int at = 13 + 34 * k;
        EXPECT_EQ(Pixel(303, at), WHITE) << k;
        EXPECT_EQ(Pixel(337, at), WHITE) << k;
        EXPECT_EQ(Pixel(338, at), GREY) << k;
    }
    EXPECT_EQ(Pixel(303, 114), WHITE);
    EXPECT_EQ(Pixel(337, 60), WHITE);
    EXPECT_EQ(Pixel(303, 116), GREY);
    EXPECT_EQ(Pixel(320, 130), GREY);
    // Palette slot k: the medium picture at (305, 15 + 34 k).
    struct {
        int slot, width, height;
    } slots[] = {{0, 21, 21}, {1, 19, 19}, {2, 23, 22}};
    for (const auto& s : slots) {
        SCOPED_TRACE(s.slot);
        Extent e = FieldExtent(panel, 305, 15 + 34 * s.slot, PURPLE);
        EXPECT_EQ(e.right - e.left + 1, s.width);
        EXPECT_EQ(e.bottom - e.top + 1, s.height);
        EXPECT_EQ(e.left + e.right, 30);
    }
}

// Names are white, centred on the object at x = left + 17, standing on the
// baseline top + 23, two pixels lower on a triangle.
TEST_F(BoardTest, NamesAreWhiteAndCentred) {
    PutObject(1, 1, 1, 9);  // large circle c3
    PutObject(3, 1, 7, 9);  // large triangle c3
    PutObject(5, 1, 4, 1);  // large square a
    Repaint();
    Extent circle = ColourExtent(panel, 1, 1, WHITE);
    Extent triangle = ColourExtent(panel, 3, 1, WHITE);
    Extent square = ColourExtent(panel, 5, 1, WHITE);
    ASSERT_GE(circle.right, 0);
    ASSERT_GE(square.right, 0);
    // Field x 15 is the square's left + 17.
    EXPECT_LE(abs(circle.left + circle.right - 30), 2);
    EXPECT_LE(abs(square.left + square.right - 30), 2);
    EXPECT_LE(circle.bottom, 21);               // standing on the baseline, field row 21
    EXPECT_GE(circle.bottom, 17);
    EXPECT_EQ(triangle.bottom, circle.bottom + 2);
    EXPECT_EQ(triangle.left, circle.left);
    EXPECT_LT(circle.right - circle.left, 20);  // two characters, not a blot
}

// A repaint while an object is lifted shows every square unlit.
TEST_F(BoardTest, RepaintShowsNoSquareLit) {
    PutObject(4, 4, 2, 0);
    Repaint();
    TestMousePress(panel, MOUSE_LBUTTON, SquareSpot(4, 4).x, SquareSpot(4, 4).y);
    TestMouseMove(panel, SquareSpot(5, 4).x, SquareSpot(5, 4).y);
    EXPECT_EQ(InsideCorner(5, 4), WHITE);
    Repaint();
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++) EXPECT_EQ(InsideCorner(c, r), GREY) << c << "," << r;
    TestMouseRelease(panel, MOUSE_LBUTTON, SquareSpot(5, 4).x, SquareSpot(5, 4).y);
    ProcessPendingEvents();
    EXPECT_EQ(CellAt(5, 4).kind, 2);
}

// New empties all 64 squares, labels too, and repaints the whole panel at once.
TEST_F(BoardTest, ClearWorldEmptiesTheBoard) {
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++) PutObject(c, r, 1 + (c + r) % 9, (c * 8 + r) % 16);
    Repaint();
    int paints = TestPaintCount(panel);
    ClearWorld(panel);
    EXPECT_GT(TestPaintCount(panel), paints);
    for (const Cell& cell : RurAvezo.cells) {
        EXPECT_EQ(cell.kind, 0);
        EXPECT_EQ(cell.label, 0);
    }
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++) EXPECT_EQ(Pixel(SquareSpot(c, r).x, SquareSpot(c, r).y), GREY);
    EXPECT_EQ(Pixel(13, 13), BLACK);
    EXPECT_EQ(Pixel(SlotSpot(1).x, SlotSpot(1).y), PURPLE);
}

// A board with all nine kinds, some named, saved for a person to look at.
TEST_F(BoardTest, ScreenshotOfAllNineKinds) {
    const int labels[9] = {1, 0, 2, 9, 0, 15, 3, 0, 6}; // a, -, b, c3, -, c9, c, -, c0
    for (int kind = 1; kind <= 9; kind++)
        PutObject((kind - 1) % 3 * 3, (kind - 1) / 3 * 3, kind, labels[kind - 1]);
    PutObject(7, 7, 5, 5);
    Repaint();
    EXPECT_EQ(TestSavePng(panel, TestOutputPath("ruravezo_board.png").c_str()), 1);
}

} // namespace

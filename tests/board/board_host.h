// SPDX-License-Identifier: GPL-3.0-or-later
// A test window (tests/support/host_window.h) that hosts the RurAvezo.cells view
// the way the main window does (child id 3, 350 x 300 with a border, at the
// right of the host), beside a neighbour panel that stands in for the
// formula editor. Helpers name the points a student aims at: the middle of
// a board square or a palette slot.
#pragma once

#include <gtest/gtest.h>

#include "core/world.h"
#include "panels/handles.h"
#include "panels/ruravezo.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "resources/ruravezo_menu.h"
#include "tests/support/host_window.h"

inline void RegisterBoardClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    static const WindowClass classes[] = {
        /* name            procedure            background */
        {"BoardNeighbour", DefaultWindowProc, BRUSH_WHITE, nullptr, 0, nullptr},
        {"ChildRurAvezo", RurAvezoWindowProc, BRUSH_LIGHTGRAY, nullptr, 0, nullptr},
    };
    for (const WindowClass& c : classes) RegisterWindowClass(&c);
}

// Client points of the panel.
struct Spot {
    int x, y;
};
// The middle of board square (column, row).
inline Spot SquareSpot(int column, int row) { return {13 + 34 * column + 17, 13 + 34 * row + 17}; }
// The middle of palette slot 0 (circle), 1 (square) or 2 (triangle).
inline Spot SlotSpot(int slot) { return {320, 13 + 34 * slot + 17}; }
// Left of the board, inside the panel.
inline const Spot BESIDE = {5, 150};

constexpr unsigned GREY = 0xC0C0C0, WHITE = 0xFFFFFF, BLACK = 0x000000, PURPLE = 0x800080;

// A pixel of a name: the toolkit smooths text, so a white name shows as
// pixels near white (the panel's grey and the purple are not).
inline int IsLight(unsigned p) { return ((p >> 16) & 0xFF) >= 0xD0 && ((p >> 8) & 0xFF) >= 0xD0 && (p & 0xFF) >= 0xD0; }

inline Cell CellAt(int column, int row) { return RurAvezo[MakeCellIndex(column, row)]; }
inline void PutObject(int column, int row, int kind, int label) {
    RurAvezo[MakeCellIndex(column, row)] = Cell{kind, (int16_t)label};
}

class BoardTest : public ::testing::Test, protected HostWindow {
protected:
    void SetUp() override {
        RegisterBoardClasses();
        ClearGrid(RurAvezo);
        ArrowCursor = GetArrowCursor();
        Open(700, 546, {"BoardNeighbour", 1, STYLE_BORDER, 0, 0, 342, 333, nullptr},
             {"ChildRurAvezo", 3, STYLE_BORDER, 342, 0, 350, 300, &RurAvezoWindow});
        TestTakePopups();
        TestAnswerPopupMenus({});
    }
    void TearDown() override {
        Close();
        ClearGrid(RurAvezo);
    }

    // Shows the grid as it is now (after changing it behind the panel's back).
    void Repaint() {
        InvalidateRect(panel, nullptr, 1);
        UpdateWindow(panel);
        ProcessPendingEvents();
    }
    // Press at one point, one move to the other, release there; then the
    // posted pop-up command, if any, is handled.
    void Drag(int button, Spot from, Spot to) {
        TestMousePress(panel, button, from.x, from.y);
        TestMouseMove(panel, to.x, to.y);
        TestMouseRelease(panel, button, to.x, to.y);
        ProcessPendingEvents();
    }
    void Click(int button, Spot at) {
        TestMouseClick(panel, button, at.x, at.y);
        ProcessPendingEvents();
    }
    unsigned Pixel(int x, int y) { return TestPixel(panel, x, y); }
    // The colour of the inside of square (column, row), 1 pixel in from its corner.
    unsigned InsideCorner(int column, int row) { return Pixel(13 + 34 * column + 1, 13 + 34 * row + 1); }
};

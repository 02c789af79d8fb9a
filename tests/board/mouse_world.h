// SPDX-License-Identifier: GPL-3.0-or-later
// A world built with the mouse, the way a student builds one: shapes dragged
// from the palette, moved, removed, sized and named through the pop-up menu.
// What it must come to, and sentences about it with their truth, are beside it.
// Shared by the hosted board tests and the tests of the whole program.
#pragma once

#include <gtest/gtest.h>

#include "core/inspect.h"
#include "core/world.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "resources/ruravezo_menu.h"
#include "../support/cp949.h"
#include "panels/document_context.h"

namespace mouse_world {

struct At {
    int x, y;
};
inline At Square(int column, int row) { return {13 + 34 * column + 17, 13 + 34 * row + 17}; }
inline At Slot(int slot) { return {320, 13 + 34 * slot + 17}; }
inline const At BESIDE = {5, 150};

inline void Drag(WindowHandle panel, int button, At from, At to) {
    TestMousePress(panel, button, from.x, from.y);
    TestMouseMove(panel, to.x, to.y);
    TestMouseRelease(panel, button, to.x, to.y);
    ProcessPendingEvents();
}
inline void Click(WindowHandle panel, int button, At at) {
    TestMouseClick(panel, button, at.x, at.y);
    ProcessPendingEvents();
}

// Builds the world on an empty board of `panel`.
inline void Build(WindowHandle panel) {
    // A large circle a at (0, 0).
    TestAnswerPopupMenus({CMD_SIZE_LARGE, CMD_LABEL_FIRST});
    Drag(panel, MOUSE_RBUTTON, Slot(0), Square(0, 0));
    Click(panel, MOUSE_RBUTTON, Square(0, 0));
    // A medium square c3 at (3, 2).
    TestAnswerPopupMenus({CMD_LABEL_FIRST + 8});
    Drag(panel, MOUSE_RBUTTON, Slot(1), Square(3, 2));
    // A small triangle made at (5, 5), moved to (6, 7).
    TestAnswerPopupMenus({CMD_SIZE_SMALL});
    Drag(panel, MOUSE_RBUTTON, Slot(2), Square(5, 5));
    Drag(panel, MOUSE_LBUTTON, Square(5, 5), Square(6, 7));
    // A medium circle made at (7, 0) and dragged off the board again.
    Drag(panel, MOUSE_LBUTTON, Slot(0), Square(7, 0));
    Drag(panel, MOUSE_LBUTTON, Square(7, 0), BESIDE);
    // A triangle named b, made large, at (2, 6); a refused drop onto it changes nothing.
    TestAnswerPopupMenus({CMD_LABEL_FIRST + 1, CMD_SIZE_LARGE});
    Drag(panel, MOUSE_RBUTTON, Slot(2), Square(2, 6));
    Click(panel, MOUSE_RBUTTON, Square(2, 6));
    Drag(panel, MOUSE_LBUTTON, Square(0, 0), Square(2, 6));
    TestAnswerPopupMenus({});
}

// The objects the world must hold; every other square is empty.
struct Object {
    int column, row, kind, label;
};
inline const Object OBJECTS[] = {
    /* column row kind label */
    {0, 0, 1, 1},  // large circle a
    {2, 6, 7, 2},  // large triangle b
    {3, 2, 5, 9},  // medium square c3
    {6, 7, 9, 0},  // small triangle
};

// Checks the grid square by square against OBJECTS.
inline void ExpectWorld() {
    for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++) {
            int kind = 0;
            for (const Object& o : OBJECTS)
                if (o.column == c && o.row == r) {
                    kind = o.kind;
                    EXPECT_EQ(RurAvezo[MakeCellIndex(c, r)].label, o.label) << c << "," << r;
                }
            EXPECT_EQ(RurAvezo[MakeCellIndex(c, r)].kind, kind) << c << "," << r;
        }
}

// Sentences about the world, each with its truth in it.
struct Sentence {
    const char* line; // UTF-8, converted to cp949 for the inspection
    int isTrue;
};
inline const Sentence SENTENCES[] = {
    {"(크다(a) ∧ 원(a))", 1},
    {"(사각형(c3) ∧ 중간(c3))", 1},
    {"(삼각형(b) ∧ 크다(b))", 1},
    {"왼쪽(a, c3)", 1},
    {"앞(b, c3)", 1},
    {"∃x (삼각형(x) ∧ 작다(x))", 1},
    {"∃x (원(x) ∧ 중간(x))", 0},       // the circle dragged off is gone
    {"∀x (삼각형(x) → 앞(x, c3))", 1},
    {"∃x (삼각형(x) ∧ 뒤(x, b))", 0},
    {"∀x (원(x) → ∼중간(x))", 1},
};

// Inspects every sentence: each is a sentence with its truth.
inline void ExpectInspections() {
    for (const Sentence& s : SENTENCES) {
        SCOPED_TRACE(s.line);
        InspectionResult result = {-1, -1, -1};
        ASSERT_EQ(InspectLine(DocumentContext(), Cp949(s.line).c_str(), &result), 1);
        EXPECT_EQ(result.wellFormed, 1);
        EXPECT_EQ(result.sentence, 1);
        EXPECT_EQ(result.isTrue, s.isTrue);
    }
    EXPECT_EQ(DocumentContext().occupied.count, 4);
}

} // namespace mouse_world

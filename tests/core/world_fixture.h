// SPDX-License-Identifier: GPL-3.0-or-later
// Worlds for the core tests: a list of objects placed on the emptied board
// of the test's evaluation context (or of the one given).
#pragma once

#include <vector>

#include "core/context.h"
#include "core/world.h"
#include "tests/support/test_context.h"

struct Placed {
    int column; // 0..7, from the left
    int row;    // 0..7, from the top
    int kind;   // ObjectKind 1..9
    int label;  // Label 0..15 (or a damaged value)
};

// Kinds by shape and size, to keep the tables readable.
enum {
    BIG_CIRCLE = 1, MID_CIRCLE, SMALL_CIRCLE,
    BIG_SQUARE, MID_SQUARE, SMALL_SQUARE,
    BIG_TRIANGLE, MID_TRIANGLE, SMALL_TRIANGLE,
};

// Labels by name.
enum { NAME_NONE = 0, NAME_A, NAME_B, NAME_C, NAME_D, NAME_E, NAME_C0, NAME_C9 = 15 };

inline void SetWorld(const std::vector<Placed>& objects, EvalContext& ctx = TestContext())
{
    ClearGrid(ctx.world);
    for (const Placed& p : objects) {
        Cell& cell = ctx.world[MakeCellIndex(p.column, p.row)];
        cell.kind = p.kind;
        cell.label = (int16_t)p.label;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The RurAvezo: the 8 x 8 board of objects that sentences are evaluated in,
// as a value (World), and the two tables that the inspection derives from it.
// The evaluation context (context.h) holds one of each; nothing here is kept
// at namespace scope.
//
// This file holds only data definitions and the label/name mapping; it knows
// nothing of symbols beyond the constant names, and nothing of windows or files.
#pragma once

#include <cstdint>

// A square of the board: CellIndex = column * 8 + row, column 0 leftmost,
// row 0 at the top (the back of the world), row 7 at the bottom (the front).
typedef int CellIndex;

constexpr int GRID_COLUMNS = 8;
constexpr int GRID_ROWS = 8;
constexpr int GRID_CELLS = 64;
constexpr CellIndex NO_CELL = 64;  // no cell at all: an unassigned variable, an unborne name

// ObjectKind: 0 empty; 1..9 an object of a shape and a size (MakeKind below):
// circles 1..3, squares 4..6, triangles 7..9, each large, medium, small.
typedef int32_t ObjectKind;
constexpr ObjectKind KIND_EMPTY = 0;
constexpr ObjectKind KIND_MAX = 9;

// Label: 0 no name; 1..5 the names a..e; 6..15 the names c0..c9.
typedef int16_t Label;
constexpr Label LABEL_NONE = 0;
constexpr Label LABEL_MAX = 15;

struct Cell {
    int32_t kind;  // ObjectKind; 0 = the cell is empty, whatever its label holds
    int16_t label; // Label the object bears; meaningless in an empty cell
};

// A board as a value, indexed by CellIndex.
struct World {
    Cell cells[GRID_CELLS];
    Cell& operator[](CellIndex c) { return cells[c]; }
    const Cell& operator[](CellIndex c) const { return cells[c]; }
};

inline int CellColumn(CellIndex c) { return c / GRID_ROWS; }
inline int CellRow(CellIndex c) { return c % GRID_ROWS; }
inline CellIndex MakeCellIndex(int column, int row) { return column * GRID_ROWS + row; }

// The two halves of an object's kind. Every kind is made by MakeKind and taken
// apart by KindShape and KindSize; nothing else does arithmetic on kinds.
enum Shape : int { SHAPE_CIRCLE = 0, SHAPE_SQUARE = 1, SHAPE_TRIANGLE = 2 };
enum Size : int { SIZE_LARGE = 0, SIZE_MEDIUM = 1, SIZE_SMALL = 2 }; // rank: larger first
constexpr int SHAPE_COUNT = 3;
constexpr int SIZE_COUNT = 3;
constexpr ObjectKind MakeKind(Shape shape, Size size) { return 3 * shape + size + 1; }
inline bool IsObjectKind(ObjectKind k) { return k >= 1 && k <= KIND_MAX; }
inline Shape KindShape(ObjectKind k) { return (Shape)((k - 1) / 3); } // k must be an object kind
inline Size KindSize(ObjectKind k) { return (Size)((k - 1) % 3); }    // k must be an object kind

// The name of a label as drawn on an object and quoted in messages:
// "" for 0, "a".."e" for 1..5, "c0".."c9" for 6..15. Returns "" for any other value.
const char* LabelText(int label);

// The occupied cells in ascending CellIndex order: the domain of both quantifiers.
struct OccupiedCellList {
    int count;                  // 0..64
    CellIndex cells[GRID_CELLS];
};

// Empties the whole world: every cell kind 0, label 0.
void ClearGrid(World& world);

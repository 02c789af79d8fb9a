// SPDX-License-Identifier: GPL-3.0-or-later
// The predicates: one constant row each, saying everything the program knows
// of a predicate (its word, its arity, its converse, what it says of the
// squares it is applied to, and the game's fact texts). The plain evaluator,
// the world engine's encoder, the normal form and the game read this table;
// the masks below are what an evaluation over sets of squares needs.
// Adding a predicate means adding a row here (and its symbol in symbols.h).
// Standard library only; nothing here knows of windows, files or solvers.
#pragma once

#include <cstdint>

#include "core/symbols.h"
#include "core/world.h"

// What a predicate compares. The world engine encodes a row from these
// same three columns (test, attribute, value), so that the meaning and the
// encoding cannot part.
enum PredicateTest : int {
    TEST_SAME = 0,      // the two squares are one square (value 1) or two (value 0)
    TEST_ATTRIBUTE = 1, // the object's attribute is `value`; false on a square without an object
    TEST_ORDER = 2,     // the first's attribute is below (value -1) or above (value +1) the second's
    TEST_BETWEEN = 3,   // the second square lies strictly between the first and the third
};

// The attribute a test reads. Sizes are ranks, larger first (SIZE_LARGE 0).
enum PredicateAttribute : int {
    ATTRIBUTE_NONE = 0,
    ATTRIBUTE_SHAPE = 1,  // KindShape of the object
    ATTRIBUTE_SIZE = 2,   // KindSize of the object
    ATTRIBUTE_COLUMN = 3, // CellColumn of the square, 0 leftmost
    ATTRIBUTE_ROW = 4,    // CellRow of the square, 0 at the back
};

struct PredicateRow {
    int symbol;                   // SymbolTable index
    const char* word;             // cp949 text, as SymbolTable spells it
    int arity;                    // 1, 2 or 3
    int converse;                 // the predicate that says the same of the arguments reversed; NO_SYMBOL if none
    PredicateTest test;           // what it compares
    PredicateAttribute attribute; // of what
    int value;                    // the shape, size, order or sameness wanted (see PredicateTest)
    const char* factHolds;        // the game's fact when the atom is true, up to 므로; {N} the N-th argument
    const char* factFails;        // the same when it is false
};

constexpr int PREDICATE_COUNT = 15;
constexpr int FIRST_PREDICATE = SYM_EQUAL; // the predicates are SYM_EQUAL..SYM_BETWEEN in SymbolTable

// ORDER SYMBOLS: row i is the predicate FIRST_PREDICATE + i.
extern const PredicateRow PredicateTable[PREDICATE_COUNT];

// The row of a predicate symbol, or nullptr for any other symbol.
const PredicateRow* PredicateOf(int symbol);

// 1 when the predicate holds of the squares cells[0..arity-1] in the world,
// 0 otherwise. The squares must be on the board; an order of kinds reads the
// kinds of the squares as they are (only squares that hold objects are ever
// denoted).
int PredicateHolds(const Cell* world, int symbol, const CellIndex* cells);

// The squares o (one bit each, bit c for CellIndex c, over all 64 squares)
// for which the predicate holds when o stands at argument `pos` and
// cells[i] at every other argument i; cells[pos] is not read. An
// evaluation over sets of objects ands this with its domain.
uint64_t PredicateMask(const Cell* world, int symbol, int pos, const CellIndex* cells);

// 가운데(first, middle, last): the middle square lies strictly between the
// other two, inside the rectangle they span or on the one row or column all
// three share.
int CellBetween(CellIndex first, CellIndex middle, CellIndex last);

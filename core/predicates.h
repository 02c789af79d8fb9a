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

// ORDER SYMBOLS: row i is the predicate FIRST_PREDICATE + i. The words are
// those of SymbolTable; the fact texts are the game's, up to the ending 므로
// that the game adds.
inline constexpr PredicateRow PredicateTable[PREDICATE_COUNT] = {
    /* symbol, word, arity, converse, test, attribute, value,
       fact when true,
       fact when false */
    {SYM_EQUAL, "\xA3\xBD" /* ＝ */, 2, SYM_EQUAL, TEST_SAME, ATTRIBUTE_NONE, 1,
     "{0\xB0\xFA} {1\xC0\xBA} \xB0\xB0\xC0\xBA \xB4\xEB\xBB\xF3\xC0\xCC" /* {0과} {1은} 같은 대상이 */,
     "{0\xB0\xFA} {1\xC0\xBA} \xBC\xAD\xB7\xCE \xB4\xD9\xB8\xA5 \xB4\xEB\xBB\xF3\xC0\xCC" /* {0과} {1은} 서로 다른 대상이 */},
    {SYM_NOT_EQUAL, "\xA1\xC1" /* ≠ */, 2, SYM_NOT_EQUAL, TEST_SAME, ATTRIBUTE_NONE, 0,
     "{0\xB0\xFA} {1\xC0\xBA} \xBC\xAD\xB7\xCE \xB4\xD9\xB8\xA5 \xB4\xEB\xBB\xF3\xC0\xCC" /* {0과} {1은} 서로 다른 대상이 */,
     "{0\xB0\xFA} {1\xC0\xBA} \xB0\xB0\xC0\xBA \xB4\xEB\xBB\xF3\xC0\xCC" /* {0과} {1은} 같은 대상이 */},
    {SYM_CIRCLE, "\xBF\xF8" /* 원 */, 1, NO_SYMBOL, TEST_ATTRIBUTE, ATTRIBUTE_SHAPE, SHAPE_CIRCLE,
     "{0\xC0\xBA} \xBF\xF8\xC0\xCC" /* {0은} 원이 */,
     "{0\xC0\xBA} \xBF\xF8\xC0\xCC \xBE\xC6\xB4\xCF" /* {0은} 원이 아니 */},
    {SYM_SQUARE, "\xBB\xE7\xB0\xA2\xC7\xFC" /* 사각형 */, 1, NO_SYMBOL, TEST_ATTRIBUTE, ATTRIBUTE_SHAPE, SHAPE_SQUARE,
     "{0\xC0\xBA} \xBB\xE7\xB0\xA2\xC7\xFC\xC0\xCC" /* {0은} 사각형이 */,
     "{0\xC0\xBA} \xBB\xE7\xB0\xA2\xC7\xFC\xC0\xCC \xBE\xC6\xB4\xCF" /* {0은} 사각형이 아니 */},
    {SYM_TRIANGLE, "\xBB\xEF\xB0\xA2\xC7\xFC" /* 삼각형 */, 1, NO_SYMBOL, TEST_ATTRIBUTE, ATTRIBUTE_SHAPE, SHAPE_TRIANGLE,
     "{0\xC0\xBA} \xBB\xEF\xB0\xA2\xC7\xFC\xC0\xCC" /* {0은} 삼각형이 */,
     "{0\xC0\xBA} \xBB\xEF\xB0\xA2\xC7\xFC\xC0\xCC \xBE\xC6\xB4\xCF" /* {0은} 삼각형이 아니 */},
    {SYM_LARGE, "\xC5\xA9\xB4\xD9" /* 크다 */, 1, NO_SYMBOL, TEST_ATTRIBUTE, ATTRIBUTE_SIZE, SIZE_LARGE,
     "{0\xC0\xBA} \xC5\xA9" /* {0은} 크 */,
     "{0\xC0\xBA} \xC5\xA9\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} 크지 않으 */},
    {SYM_MEDIUM, "\xC1\xDF\xB0\xA3" /* 중간 */, 1, NO_SYMBOL, TEST_ATTRIBUTE, ATTRIBUTE_SIZE, SIZE_MEDIUM,
     "{0\xC0\xBA} \xC1\xDF\xB0\xA3 \xC5\xA9\xB1\xE2\xC0\xCC" /* {0은} 중간 크기이 */,
     "{0\xC0\xBA} \xC1\xDF\xB0\xA3 \xC5\xA9\xB1\xE2\xB0\xA1 \xBE\xC6\xB4\xCF" /* {0은} 중간 크기가 아니 */},
    {SYM_SMALL, "\xC0\xDB\xB4\xD9" /* 작다 */, 1, NO_SYMBOL, TEST_ATTRIBUTE, ATTRIBUTE_SIZE, SIZE_SMALL,
     "{0\xC0\xBA} \xC0\xDB\xC0\xB8" /* {0은} 작으 */,
     "{0\xC0\xBA} \xC0\xDB\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} 작지 않으 */},
    {SYM_LARGER, "\xB4\xF5\xC5\xA9\xB4\xD9" /* 더크다 */, 2, SYM_SMALLER, TEST_ORDER, ATTRIBUTE_SIZE, -1,
     "{0\xC0\xBA} {1}\xBA\xB8\xB4\xD9 \xC5\xA9" /* {0은} {1}보다 크 */,
     "{0\xC0\xBA} {1}\xBA\xB8\xB4\xD9 \xC5\xA9\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} {1}보다 크지 않으 */},
    {SYM_SMALLER, "\xB4\xF5\xC0\xDB\xB4\xD9" /* 더작다 */, 2, SYM_LARGER, TEST_ORDER, ATTRIBUTE_SIZE, +1,
     "{0\xC0\xBA} {1}\xBA\xB8\xB4\xD9 \xC0\xDB\xC0\xB8" /* {0은} {1}보다 작으 */,
     "{0\xC0\xBA} {1}\xBA\xB8\xB4\xD9 \xC0\xDB\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} {1}보다 작지 않으 */},
    {SYM_LEFT, "\xBF\xDE\xC2\xCA" /* 왼쪽 */, 2, SYM_RIGHT, TEST_ORDER, ATTRIBUTE_COLUMN, -1,
     "{0\xC0\xBA} {1}\xC0\xC7 \xBF\xDE\xC2\xCA\xBF\xA1 \xC0\xD6\xC0\xB8" /* {0은} {1}의 왼쪽에 있으 */,
     "{0\xC0\xBA} {1}\xC0\xC7 \xBF\xDE\xC2\xCA\xBF\xA1 \xC0\xD6\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} {1}의 왼쪽에 있지 않으 */},
    {SYM_RIGHT, "\xBF\xC0\xB8\xA5\xC2\xCA" /* 오른쪽 */, 2, SYM_LEFT, TEST_ORDER, ATTRIBUTE_COLUMN, +1,
     "{0\xC0\xBA} {1}\xC0\xC7 \xBF\xC0\xB8\xA5\xC2\xCA\xBF\xA1 \xC0\xD6\xC0\xB8" /* {0은} {1}의 오른쪽에 있으 */,
     "{0\xC0\xBA} {1}\xC0\xC7 \xBF\xC0\xB8\xA5\xC2\xCA\xBF\xA1 \xC0\xD6\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} {1}의 오른쪽에 있지 않으 */},
    {SYM_FRONT, "\xBE\xD5" /* 앞 */, 2, SYM_BACK, TEST_ORDER, ATTRIBUTE_ROW, +1,
     "{0\xC0\xBA} {1}\xC0\xC7 \xBE\xD5\xBF\xA1 \xC0\xD6\xC0\xB8" /* {0은} {1}의 앞에 있으 */,
     "{0\xC0\xBA} {1}\xC0\xC7 \xBE\xD5\xBF\xA1 \xC0\xD6\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} {1}의 앞에 있지 않으 */},
    {SYM_BACK, "\xB5\xDA" /* 뒤 */, 2, SYM_FRONT, TEST_ORDER, ATTRIBUTE_ROW, -1,
     "{0\xC0\xBA} {1}\xC0\xC7 \xB5\xDA\xBF\xA1 \xC0\xD6\xC0\xB8" /* {0은} {1}의 뒤에 있으 */,
     "{0\xC0\xBA} {1}\xC0\xC7 \xB5\xDA\xBF\xA1 \xC0\xD6\xC1\xF6 \xBE\xCA\xC0\xB8" /* {0은} {1}의 뒤에 있지 않으 */},
    {SYM_BETWEEN, "\xB0\xA1\xBF\xEE\xB5\xA5" /* 가운데 */, 3, SYM_BETWEEN, TEST_BETWEEN, ATTRIBUTE_NONE, 0,
     "{1\xC0\xBA} {0\xB0\xFA} {2} \xBB\xE7\xC0\xCC\xBF\xA1 \xC0\xD6\xC0\xB8" /* {1은} {0과} {2} 사이에 있으 */,
     "{1\xC0\xBA} {0\xB0\xFA} {2} \xBB\xE7\xC0\xCC\xBF\xA1 \xC0\xD6\xC1\xF6 \xBE\xCA\xC0\xB8" /* {1은} {0과} {2} 사이에 있지 않으 */},
};

// The row of a predicate symbol, or nullptr for any other symbol.
inline constexpr const PredicateRow* PredicateOf(int symbol)
{
    return symbol < FIRST_PREDICATE || symbol >= FIRST_PREDICATE + PREDICATE_COUNT
               ? nullptr
               : &PredicateTable[symbol - FIRST_PREDICATE];
}

// 가운데(first, middle, last): the middle square lies strictly between the
// other two, inside the rectangle they span or on the one row or column all
// three share.
inline int CellBetween(CellIndex first, CellIndex middle, CellIndex last)
{
    auto strictlyBetween = [](int a, int b, int c) { return (a < b && b < c) || (a > b && b > c); };
    int x1 = CellColumn(first), x2 = CellColumn(middle), x3 = CellColumn(last);
    int y1 = CellRow(first), y2 = CellRow(middle), y3 = CellRow(last);
    int inColumns = strictlyBetween(x1, x2, x3);
    int inRows = strictlyBetween(y1, y2, y3);
    return (inColumns && inRows) || (inColumns && y1 == y2 && y2 == y3) || (inRows && x1 == x2 && x2 == x3);
}

namespace predicate_rows {

// The attribute of the square c that a test reads.
[[gnu::always_inline]] inline int AttributeOf(const Cell* world, PredicateAttribute attribute, CellIndex c)
{
    switch (attribute) {
    case ATTRIBUTE_SHAPE: {
        return KindShape(world[c].kind);
    }
    case ATTRIBUTE_SIZE: {
        return KindSize(world[c].kind);
    }
    case ATTRIBUTE_COLUMN: {
        return CellColumn(c);
    }
    case ATTRIBUTE_ROW: {
        return CellRow(c);
    }
    case ATTRIBUTE_NONE: {
        break;
    }
    }
    return 0;
}

// Row I's test, its columns known when the program is compiled, so that the
// plain evaluator's atoms cost what a test written out for each predicate
// would.
template <int I>
[[gnu::always_inline]] inline int Holds(const Cell* world, const CellIndex* c)
{
    constexpr PredicateRow row = PredicateTable[I];
    if constexpr (row.test == TEST_SAME)
        return (c[0] == c[1]) == (row.value == 1);
    else if constexpr (row.test == TEST_ATTRIBUTE)
        return IsObjectKind(world[c[0]].kind) && AttributeOf(world, row.attribute, c[0]) == row.value;
    else if constexpr (row.test == TEST_ORDER)
        return row.value < 0 ? AttributeOf(world, row.attribute, c[0]) < AttributeOf(world, row.attribute, c[1])
                             : AttributeOf(world, row.attribute, c[0]) > AttributeOf(world, row.attribute, c[1]);
    else
        return CellBetween(c[0], c[1], c[2]);
}

} // namespace predicate_rows

// 1 when the predicate holds of the squares cells[0..arity-1] in the world,
// 0 otherwise. The squares must be on the board; an order of kinds reads the
// kinds of the squares as they are (only squares that hold objects are ever
// denoted).
[[gnu::always_inline]] inline int PredicateHolds(const Cell* world, int symbol, const CellIndex* cells)
{
    using predicate_rows::Holds;
    static_assert(PREDICATE_COUNT == 15, "one case below for each row of PredicateTable");
    switch (symbol - FIRST_PREDICATE) {
    case 0: return Holds<0>(world, cells);
    case 1: return Holds<1>(world, cells);
    case 2: return Holds<2>(world, cells);
    case 3: return Holds<3>(world, cells);
    case 4: return Holds<4>(world, cells);
    case 5: return Holds<5>(world, cells);
    case 6: return Holds<6>(world, cells);
    case 7: return Holds<7>(world, cells);
    case 8: return Holds<8>(world, cells);
    case 9: return Holds<9>(world, cells);
    case 10: return Holds<10>(world, cells);
    case 11: return Holds<11>(world, cells);
    case 12: return Holds<12>(world, cells);
    case 13: return Holds<13>(world, cells);
    case 14: return Holds<14>(world, cells);
    default: return 0;
    }
}

// The squares o (one bit each, bit c for CellIndex c, over all 64 squares)
// for which the predicate holds when o stands at argument `pos` and
// cells[i] at every other argument i; cells[pos] is not read. An
// evaluation over sets of objects ands this with its domain.
uint64_t PredicateMask(const Cell* world, int symbol, int pos, const CellIndex* cells);


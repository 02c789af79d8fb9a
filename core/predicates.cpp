// SPDX-License-Identifier: GPL-3.0-or-later
// The predicate table and the two readings of it that every evaluation
// shares: whether a predicate holds of given squares, and the set of squares
// it holds with. The words are those of SymbolTable; the fact texts are the
// game's, up to the ending 므로 that the game adds.
#include "core/predicates.h"

#include "core/symbols.h"

const PredicateRow PredicateTable[PREDICATE_COUNT] = {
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

const PredicateRow* PredicateOf(int symbol)
{
    if (symbol < FIRST_PREDICATE || symbol >= FIRST_PREDICATE + PREDICATE_COUNT)
        return nullptr;
    return &PredicateTable[symbol - FIRST_PREDICATE];
}

// Strictly between: a < b < c or a > b > c.
static int StrictlyBetween(int a, int b, int c)
{
    return (a < b && b < c) || (a > b && b > c);
}

int CellBetween(CellIndex c1, CellIndex c2, CellIndex c3)
{
    int x1 = CellColumn(c1), x2 = CellColumn(c2), x3 = CellColumn(c3);
    int y1 = CellRow(c1), y2 = CellRow(c2), y3 = CellRow(c3);
    int inColumns = StrictlyBetween(x1, x2, x3);
    int inRows = StrictlyBetween(y1, y2, y3);
    return (inColumns && inRows) || (inColumns && y1 == y2 && y2 == y3) ||
           (inRows && x1 == x2 && x2 == x3);
}

// The attribute of the square c that a test reads.
static int AttributeOf(const Cell* world, PredicateAttribute attribute, CellIndex c)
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

int PredicateHolds(const Cell* world, int symbol, const CellIndex* c)
{
    const PredicateRow* row = PredicateOf(symbol);
    if (row == nullptr)
        return 0;
    switch (row->test) {
    case TEST_SAME: {
        return (c[0] == c[1]) == (row->value == 1);
    }
    case TEST_ATTRIBUTE: {
        return IsObjectKind(world[c[0]].kind) && AttributeOf(world, row->attribute, c[0]) == row->value;
    }
    case TEST_ORDER: {
        int first = AttributeOf(world, row->attribute, c[0]), second = AttributeOf(world, row->attribute, c[1]);
        return row->value < 0 ? first < second : first > second;
    }
    case TEST_BETWEEN: {
        return CellBetween(c[0], c[1], c[2]);
    }
    }
    return 0;
}

uint64_t PredicateMask(const Cell* world, int symbol, int pos, const CellIndex* cells)
{
    const PredicateRow* row = PredicateOf(symbol);
    if (row == nullptr || pos < 0 || pos >= row->arity)
        return 0;
    CellIndex c[3] = {0, 0, 0};
    for (int i = 0; i < row->arity; i++)
        c[i] = cells[i];
    uint64_t mask = 0;
    for (CellIndex o = 0; o < GRID_CELLS; o++) {
        c[pos] = o;
        if (PredicateHolds(world, symbol, c))
            mask |= uint64_t(1) << o;
    }
    return mask;
}

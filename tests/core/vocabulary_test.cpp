// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the fixed vocabulary: the symbol table's bytes,
// classes and arities, the parallel numbering of labels, constants and
// variables, and the layout of the grid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/symbols.h"
#include "core/world.h"
#include "world_fixture.h"

namespace {

// The table as the language defines it, bytes in hex, independent of the
// source of symbols.cpp: a drifted row shows up here.
struct ExpectedSymbol {
    SymbolClass symbolClass;
    const char* hex;
    int arity;
};
const ExpectedSymbol EXPECTED[SYMBOL_COUNT] = {
    /* class          bytes             arity    index symbol */
    {SC_VARIABLE,   "78",               0},  /*  0 x */
    {SC_VARIABLE,   "79",               0},  /*  1 y */
    {SC_VARIABLE,   "7A",               0},  /*  2 z */
    {SC_VARIABLE,   "75",               0},  /*  3 u */
    {SC_VARIABLE,   "76",               0},  /*  4 v */
    {SC_VARIABLE,   "77",               0},  /*  5 w */
    {SC_CONSTANT,   "61",               0},  /*  6 a */
    {SC_CONSTANT,   "62",               0},  /*  7 b */
    {SC_CONSTANT,   "63",               0},  /*  8 c */
    {SC_CONSTANT,   "64",               0},  /*  9 d */
    {SC_CONSTANT,   "65",               0},  /* 10 e */
    {SC_CONSTANT,   "6330",             0},  /* 11 c0 */
    {SC_CONSTANT,   "6331",             0},  /* 12 c1 */
    {SC_CONSTANT,   "6332",             0},  /* 13 c2 */
    {SC_CONSTANT,   "6333",             0},  /* 14 c3 */
    {SC_CONSTANT,   "6334",             0},  /* 15 c4 */
    {SC_CONSTANT,   "6335",             0},  /* 16 c5 */
    {SC_CONSTANT,   "6336",             0},  /* 17 c6 */
    {SC_CONSTANT,   "6337",             0},  /* 18 c7 */
    {SC_CONSTANT,   "6338",             0},  /* 19 c8 */
    {SC_CONSTANT,   "6339",             0},  /* 20 c9 */
    {SC_PREDICATE,  "A3BD",             2},  /* 21 ＝ */
    {SC_PREDICATE,  "A1C1",             2},  /* 22 ≠ */
    {SC_PREDICATE,  "BFF8",             1},  /* 23 원 */
    {SC_PREDICATE,  "BBE7B0A2C7FC",     1},  /* 24 사각형 */
    {SC_PREDICATE,  "BBEFB0A2C7FC",     1},  /* 25 삼각형 */
    {SC_PREDICATE,  "C5A9B4D9",         1},  /* 26 크다 */
    {SC_PREDICATE,  "C1DFB0A3",         1},  /* 27 중간 */
    {SC_PREDICATE,  "C0DBB4D9",         1},  /* 28 작다 */
    {SC_PREDICATE,  "B4F5C5A9B4D9",     2},  /* 29 더크다 */
    {SC_PREDICATE,  "B4F5C0DBB4D9",     2},  /* 30 더작다 */
    {SC_PREDICATE,  "BFDEC2CA",         2},  /* 31 왼쪽 */
    {SC_PREDICATE,  "BFC0B8A5C2CA",     2},  /* 32 오른쪽 */
    {SC_PREDICATE,  "BED5",             2},  /* 33 앞 */
    {SC_PREDICATE,  "B5DA",             2},  /* 34 뒤 */
    {SC_PREDICATE,  "B0A1BFEEB5A5",     3},  /* 35 가운데 */
    {SC_CONNECTIVE, "A1AD",             1},  /* 36 ∼ */
    {SC_CONNECTIVE, "A1FC",             2},  /* 37 ∧ */
    {SC_CONNECTIVE, "A1FD",             2},  /* 38 ∨ */
    {SC_CONNECTIVE, "A1E6",             2},  /* 39 → */
    {SC_CONNECTIVE, "A1EA",             2},  /* 40 ↔ */
    {SC_QUANTIFIER, "A2A3",             1},  /* 41 ∀ */
    {SC_QUANTIFIER, "A2A4",             1},  /* 42 ∃ */
    {SC_COMMA,      "2C",               0},  /* 43 , */
    {SC_LPAREN,     "28",               0},  /* 44 ( */
    {SC_RPAREN,     "29",               0},  /* 45 ) */
};

std::string Hex(const char* text)
{
    std::string out;
    char two[3];
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        snprintf(two, sizeof two, "%02X", *p);
        out += two;
    }
    return out;
}

TEST(Vocabulary, TableRowsHoldTheLanguagesBytesClassesAndArities)
{
    for (int i = 0; i < SYMBOL_COUNT; i++) {
        SCOPED_TRACE("symbol " + std::to_string(i));
        EXPECT_EQ(SymbolTable[i].symbolClass, EXPECTED[i].symbolClass);
        EXPECT_EQ(Hex(SymbolTable[i].text), EXPECTED[i].hex);
        EXPECT_EQ(SymbolTable[i].arity, EXPECTED[i].arity);
        for (int j = 0; j < i; j++)
            EXPECT_STRNE(SymbolTable[i].text, SymbolTable[j].text) << "texts " << j << " and " << i;
    }
}

// Labels, constants, variables and the named indices are parallel numberings.
TEST(Vocabulary, LabelsConstantsAndIndicesStayInStep)
{
    for (int label = 1; label <= LABEL_MAX; label++) {
        int symbol = LabelSymbol(label);
        EXPECT_EQ(SymbolTable[symbol].symbolClass, SC_CONSTANT) << label;
        EXPECT_EQ(ConstantLabel(symbol), label);
        EXPECT_STREQ(LabelText(label), SymbolTable[symbol].text);
    }
    struct { int label; const char* text; } rows[] = {
        {0, ""}, {1, "a"}, {5, "e"}, {6, "c0"}, {15, "c9"}, {16, ""}, {-1, ""},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(LabelText(r.label), r.text) << "label " << r.label;
    EXPECT_EQ(LabelSymbol(6), 11);
    EXPECT_EQ(LabelSymbol(1), 6);

    const struct { int index; const char* text; } named[] = {
        {SYM_X, "x"}, {SYM_W, "w"}, {SYM_A, "a"}, {SYM_E, "e"}, {SYM_C0, "c0"}, {SYM_C9, "c9"},
        {SYM_EQUAL, "\xA3\xBD"}, {SYM_NOT_EQUAL, "\xA1\xC1"}, {SYM_CIRCLE, "\xBF\xF8"},
        {SYM_BETWEEN, "\xB0\xA1\xBF\xEE\xB5\xA5"}, {SYM_NOT, "\xA1\xAD"}, {SYM_IFF, "\xA1\xEA"},
        {SYM_FORALL, "\xA2\xA3"}, {SYM_EXISTS, "\xA2\xA4"}, {SYM_COMMA, ","}, {SYM_LPAREN, "("},
        {SYM_RPAREN, ")"},
    };
    for (const auto& n : named)
        EXPECT_STREQ(SymbolTable[n.index].text, n.text) << "index " << n.index;
    for (int v = SYM_X; v <= SYM_W; v++)
        EXPECT_EQ(SymbolTable[v].symbolClass, SC_VARIABLE);
}

TEST(Vocabulary, CellIndexKindsAndTheEmptyWorld)
{
    EXPECT_EQ(CellColumn(8), 1);
    EXPECT_EQ(CellRow(8), 0);
    EXPECT_EQ(CellColumn(7), 0);
    EXPECT_EQ(CellRow(7), 7);
    EXPECT_EQ(MakeCellIndex(7, 7), 63);
    EXPECT_EQ(NO_CELL, 64);

    const struct { int kind, shape, size; } kinds[] = {
        {1, 0, 0}, {3, 0, 2}, {5, 1, 1}, {7, 2, 0}, {9, 2, 2},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(KindShape(k.kind), k.shape) << k.kind;
        EXPECT_EQ(KindSize(k.kind), k.size) << k.kind;
    }

    SetWorld({{3, 3, BIG_SQUARE, NAME_D}});
    ClearGrid();
    for (int c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(RurAvezo[c].kind, 0);
        EXPECT_EQ(RurAvezo[c].label, 0);
    }
}

} // namespace

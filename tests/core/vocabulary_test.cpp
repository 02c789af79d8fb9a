// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the fixed vocabulary: the symbol table's bytes,
// classes and arities, the parallel numbering of labels, constants and
// variables, and the layout of the grid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/lexer.h"
#include "core/symbols.h"
#include "core/world.h"
#include "support/cp949.h"
#include "support/report_recorder.h"
#include "world_fixture.h"
#include "tests/support/test_context.h"

namespace {

// The table as the language defines it, each symbol as it reads (UTF-8,
// turned into code page 949 through the C library's iconv), independent of
// the source of symbols.cpp: a drifted row shows up here.
struct ExpectedSymbol {
    // The kind of symbol the row must have; the other tests rely on it to tell constants and
    // variables apart.
    SymbolClass symbolClass;
    const char* utf8;
    int arity;
};
// The position in this array is the symbol's index, so order matters. A row too many does not
// compile; a row too few leaves a zeroed one with a null utf8, so a new symbol needs its row here
// at the same index.
const ExpectedSymbol EXPECTED[SYMBOL_COUNT] = {
    /* class        text          arity    index */
    {SC_VARIABLE,    "x",         0},  /* 0 */
    {SC_VARIABLE,    "y",         0},  /* 1 */
    {SC_VARIABLE,    "z",         0},  /* 2 */
    {SC_VARIABLE,    "u",         0},  /* 3 */
    {SC_VARIABLE,    "v",         0},  /* 4 */
    {SC_VARIABLE,    "w",         0},  /* 5 */
    {SC_CONSTANT,    "a",         0},  /* 6 */
    {SC_CONSTANT,    "b",         0},  /* 7 */
    {SC_CONSTANT,    "c",         0},  /* 8 */
    {SC_CONSTANT,    "d",         0},  /* 9 */
    {SC_CONSTANT,    "e",         0},  /* 10 */
    {SC_CONSTANT,    "c0",        0},  /* 11 */
    {SC_CONSTANT,    "c1",        0},  /* 12 */
    {SC_CONSTANT,    "c2",        0},  /* 13 */
    {SC_CONSTANT,    "c3",        0},  /* 14 */
    {SC_CONSTANT,    "c4",        0},  /* 15 */
    {SC_CONSTANT,    "c5",        0},  /* 16 */
    {SC_CONSTANT,    "c6",        0},  /* 17 */
    {SC_CONSTANT,    "c7",        0},  /* 18 */
    {SC_CONSTANT,    "c8",        0},  /* 19 */
    {SC_CONSTANT,    "c9",        0},  /* 20 */
    {SC_PREDICATE,   "＝",         2},  /* 21 */
    {SC_PREDICATE,   "≠",         2},  /* 22 */
    {SC_PREDICATE,   "원",         1},  /* 23 */
    {SC_PREDICATE,   "사각형",       1},  /* 24 */
    {SC_PREDICATE,   "삼각형",       1},  /* 25 */
    {SC_PREDICATE,   "크다",        1},  /* 26 */
    {SC_PREDICATE,   "중간",        1},  /* 27 */
    {SC_PREDICATE,   "작다",        1},  /* 28 */
    {SC_PREDICATE,   "더크다",       2},  /* 29 */
    {SC_PREDICATE,   "더작다",       2},  /* 30 */
    {SC_PREDICATE,   "왼쪽",        2},  /* 31 */
    {SC_PREDICATE,   "오른쪽",       2},  /* 32 */
    {SC_PREDICATE,   "앞",         2},  /* 33 */
    {SC_PREDICATE,   "뒤",         2},  /* 34 */
    {SC_PREDICATE,   "가운데",       3},  /* 35 */
    {SC_CONNECTIVE,  "∼",         1},  /* 36 */
    {SC_CONNECTIVE,  "∧",         2},  /* 37 */
    {SC_CONNECTIVE,  "∨",         2},  /* 38 */
    {SC_CONNECTIVE,  "→",         2},  /* 39 */
    {SC_CONNECTIVE,  "↔",         2},  /* 40 */
    {SC_QUANTIFIER,  "∀",         1},  /* 41 */
    {SC_QUANTIFIER,  "∃",         1},  /* 42 */
    {SC_COMMA,       ",",         0},  /* 43 */
    {SC_LPAREN,      "(",         0},  /* 44 */
    {SC_RPAREN,      ")",         0},  /* 45 */
};

TEST(Vocabulary, TableRowsHoldTheLanguagesBytesClassesAndArities)
{
    for (int i = 0; i < SYMBOL_COUNT; i++) {
        SCOPED_TRACE("symbol " + std::to_string(i));
        EXPECT_EQ(SymbolTable[i].symbolClass, EXPECTED[i].symbolClass);
        // The text is checked both ways: decoded to UTF-8, which reads well in a failure, then
        // encoded from the expected text to compare the raw bytes.
        EXPECT_EQ(Utf8(SymbolTable[i].text), EXPECTED[i].utf8);
        EXPECT_EQ(std::string(SymbolTable[i].text), Cp949(EXPECTED[i].utf8));
        EXPECT_EQ(SymbolTable[i].arity, EXPECTED[i].arity);
        // Each pair is compared once. With two equal texts, a lookup by text could return only one
        // index, and the other symbol would never lex back.
        for (int j = 0; j < i; j++)
            EXPECT_STRNE(SymbolTable[i].text, SymbolTable[j].text) << "texts " << j << " and " << i;
    }
}

// Every symbol's text lexes back to that symbol alone: by itself, between
// blanks, and twice over where two of it make no longer symbol (the longest
// prefix never swallows a neighbour: "c" "1" stays c1, a constant of its own).
TEST(Vocabulary, EverySymbolsTextLexesBackToItself)
{
    // Set up before the first Lex, so that the check after the loop covers the reports of all
    // symbols.
    ReportRecorder recorder;
    for (int i = 0; i < SYMBOL_COUNT; i++) {
        const char* text = SymbolTable[i].text;
        SCOPED_TRACE("symbol " + std::to_string(i) + " " + Utf8(text));
        EXPECT_EQ(MatchExact(text), i);
        // The longest match must win, not the first row that fits: "c" is row 8 and a prefix of
        // "c0" at row 11, yet "c0" has to give 11.
        EXPECT_EQ(MatchPrefix(text), i);
        TokenList tokens;
        // ASSERT, not EXPECT: with another count the token slots read next would mean nothing.
        ASSERT_EQ(Lex(TestContext(), text, &tokens), 1);
        EXPECT_EQ(tokens.tokens[0], i);
        std::string spaced = std::string(" ") + text + "\t" + text + " ";
        // The same list is used again, so Lex must fill it from slot 0. For "c" the input is "
        // c\tc " and the result 8, 8; the tab keeps the copies apart.
        ASSERT_EQ(Lex(TestContext(), spaced.c_str(), &tokens), 2);
        EXPECT_EQ(tokens.tokens[0], i);
        EXPECT_EQ(tokens.tokens[1], i);
    }
    EXPECT_TRUE(recorder.reports().empty()) << "a symbol's own text was reported as no symbol";
}

// Labels, constants, variables and the named indices are parallel numberings.
TEST(Vocabulary, LabelsConstantsAndIndicesStayInStep)
{
    // Starts at 1, as label 0 means no name. Label 6 goes to symbol 11, back to 6, and reads "c0"
    // on both sides.
    for (int label = 1; label <= LABEL_MAX; label++) {
        int symbol = LabelSymbol(label);
        EXPECT_EQ(SymbolTable[symbol].symbolClass, SC_CONSTANT) << label;
        EXPECT_EQ(ConstantLabel(symbol), label);
        EXPECT_STREQ(LabelText(label), SymbolTable[symbol].text);
    }
    // Both ends of each run, a to e (1 to 5) and c0 to c9 (6 to 15), and values outside them,
    // which must give an empty text and not a null pointer.
    struct { int label; const char* text; } rows[] = {
        {0, ""}, {1, "a"}, {5, "e"}, {6, "c0"}, {15, "c9"}, {16, ""}, {-1, ""},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(LabelText(r.label), r.text) << "label " << r.label;
    // Fixed numbers, since the round trip above would also pass if both directions shifted alike.
    // The distance is 5: label 1 is symbol 6, label 6 is symbol 11.
    EXPECT_EQ(LabelSymbol(6), 11);
    EXPECT_EQ(LabelSymbol(1), 6);

    // The text is a std::string so that it owns the converted bytes and EXPECT_EQ compares
    // contents, not addresses.
    const struct { int index; std::string text; } named[] = {
        {SYM_X, "x"}, {SYM_W, "w"}, {SYM_A, "a"}, {SYM_E, "e"}, {SYM_C0, "c0"}, {SYM_C9, "c9"},
        {SYM_EQUAL, Cp949("＝")}, {SYM_NOT_EQUAL, Cp949("≠")}, {SYM_CIRCLE, Cp949("원")},
        {SYM_BETWEEN, Cp949("가운데")}, {SYM_NOT, Cp949("∼")}, {SYM_IFF, Cp949("↔")},
        {SYM_FORALL, Cp949("∀")}, {SYM_EXISTS, Cp949("∃")}, {SYM_COMMA, ","}, {SYM_LPAREN, "("},
        {SYM_RPAREN, ")"},
    };
    for (const auto& n : named)
        EXPECT_EQ(SymbolTable[n.index].text, n.text) << "index " << n.index;
    // Holds only while the variables stay one unbroken run from SYM_X to SYM_W.
    for (int v = SYM_X; v <= SYM_W; v++)
        EXPECT_EQ(SymbolTable[v].symbolClass, SC_VARIABLE);
}

TEST(Vocabulary, CellIndexKindsAndTheEmptyWorld)
{
    // Cells are numbered down the columns: index = column * 8 + row. So 8 is the top of column 1,
    // 7 the bottom of column 0, and 7 * 8 + 7 = 63 the last cell; NO_CELL is one past it.
    EXPECT_EQ(CellColumn(8), 1);
    EXPECT_EQ(CellRow(8), 0);
    EXPECT_EQ(CellColumn(7), 0);
    EXPECT_EQ(CellRow(7), 7);
    EXPECT_EQ(MakeCellIndex(7, 7), 63);
    EXPECT_EQ(NO_CELL, 64);

    // Kinds 1 to 9 run by shape, then size: shape = (kind - 1) / 3, size = (kind - 1) % 3. Kind 7
    // gives 6 / 3 = 2 and 6 % 3 = 0.
    const struct { int kind, shape, size; } kinds[] = {
        {1, 0, 0}, {3, 0, 2}, {5, 1, 1}, {7, 2, 0}, {9, 2, 2},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(KindShape(k.kind), k.shape) << k.kind;
        EXPECT_EQ(KindSize(k.kind), k.size) << k.kind;
    }

    // Puts down a named object first; on a board already empty, a ClearGrid that did nothing would
    // pass.
    SetWorld({{3, 3, BIG_SQUARE, NAME_D}});
    ClearGrid(TestContext().world);
    for (int c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(TestContext().world[c].kind, 0);
        EXPECT_EQ(TestContext().world[c].label, 0);
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The SymbolTable: the 46 symbols of the formal language in index order.
// Texts are the code-page-949 bytes that the lexer matches; the readable form
// of each Korean text is in the comment beside it.
//
// ORDER SYMBOLS: the rows must stay in step with SymbolIndex in symbols.h,
// with the label numbering (constant = label + 5) and with the symbol
// keyboard's key texts, which are byte for byte these texts.
#include "core/symbols.h"

const Symbol SymbolTable[SYMBOL_COUNT] = {
    /* class          text                                   arity    index symbol */
    {SC_VARIABLE,   "x",                                      0},  /*  0 x */
    {SC_VARIABLE,   "y",                                      0},  /*  1 y */
    {SC_VARIABLE,   "z",                                      0},  /*  2 z */
    {SC_VARIABLE,   "u",                                      0},  /*  3 u */
    {SC_VARIABLE,   "v",                                      0},  /*  4 v */
    {SC_VARIABLE,   "w",                                      0},  /*  5 w */
    {SC_CONSTANT,   "a",                                      0},  /*  6 a, label 1 */
    {SC_CONSTANT,   "b",                                      0},  /*  7 b, label 2 */
    {SC_CONSTANT,   "c",                                      0},  /*  8 c, label 3 */
    {SC_CONSTANT,   "d",                                      0},  /*  9 d, label 4 */
    {SC_CONSTANT,   "e",                                      0},  /* 10 e, label 5 */
    {SC_CONSTANT,   "c0",                                     0},  /* 11 c0, label 6 */
    {SC_CONSTANT,   "c1",                                     0},  /* 12 c1, label 7 */
    {SC_CONSTANT,   "c2",                                     0},  /* 13 c2, label 8 */
    {SC_CONSTANT,   "c3",                                     0},  /* 14 c3, label 9 */
    {SC_CONSTANT,   "c4",                                     0},  /* 15 c4, label 10 */
    {SC_CONSTANT,   "c5",                                     0},  /* 16 c5, label 11 */
    {SC_CONSTANT,   "c6",                                     0},  /* 17 c6, label 12 */
    {SC_CONSTANT,   "c7",                                     0},  /* 18 c7, label 13 */
    {SC_CONSTANT,   "c8",                                     0},  /* 19 c8, label 14 */
    {SC_CONSTANT,   "c9",                                     0},  /* 20 c9, label 15 */
    {SC_PREDICATE,  "\xA3\xBD",                               2},  /* 21 ＝ identity */
    {SC_PREDICATE,  "\xA1\xC1",                               2},  /* 22 ≠ non-identity */
    {SC_PREDICATE,  "\xBF\xF8",                               1},  /* 23 원 circle */
    {SC_PREDICATE,  "\xBB\xE7\xB0\xA2\xC7\xFC",               1},  /* 24 사각형 square */
    {SC_PREDICATE,  "\xBB\xEF\xB0\xA2\xC7\xFC",               1},  /* 25 삼각형 triangle */
    {SC_PREDICATE,  "\xC5\xA9\xB4\xD9",                       1},  /* 26 크다 large */
    {SC_PREDICATE,  "\xC1\xDF\xB0\xA3",                       1},  /* 27 중간 medium */
    {SC_PREDICATE,  "\xC0\xDB\xB4\xD9",                       1},  /* 28 작다 small */
    {SC_PREDICATE,  "\xB4\xF5\xC5\xA9\xB4\xD9",               2},  /* 29 더크다 larger */
    {SC_PREDICATE,  "\xB4\xF5\xC0\xDB\xB4\xD9",               2},  /* 30 더작다 smaller */
    {SC_PREDICATE,  "\xBF\xDE\xC2\xCA",                       2},  /* 31 왼쪽 left of */
    {SC_PREDICATE,  "\xBF\xC0\xB8\xA5\xC2\xCA",               2},  /* 32 오른쪽 right of */
    {SC_PREDICATE,  "\xBE\xD5",                               2},  /* 33 앞 in front of */
    {SC_PREDICATE,  "\xB5\xDA",                               2},  /* 34 뒤 behind */
    {SC_PREDICATE,  "\xB0\xA1\xBF\xEE\xB5\xA5",               3},  /* 35 가운데 between */
    {SC_CONNECTIVE, "\xA1\xAD",                               1},  /* 36 ∼ not */
    {SC_CONNECTIVE, "\xA1\xFC",                               2},  /* 37 ∧ and */
    {SC_CONNECTIVE, "\xA1\xFD",                               2},  /* 38 ∨ or */
    {SC_CONNECTIVE, "\xA1\xE6",                               2},  /* 39 → if ... then */
    {SC_CONNECTIVE, "\xA1\xEA",                               2},  /* 40 ↔ if and only if */
    {SC_QUANTIFIER, "\xA2\xA3",                               1},  /* 41 ∀ for every object */
    {SC_QUANTIFIER, "\xA2\xA4",                               1},  /* 42 ∃ for some object */
    {SC_COMMA,      ",",                                      0},  /* 43 , */
    {SC_LPAREN,     "(",                                      0},  /* 44 ( */
    {SC_RPAREN,     ")",                                      0},  /* 45 ) */
};

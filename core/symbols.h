// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary of the formal language: the 46 symbols, each known everywhere
// by its index in SymbolTable. Texts are code-page-949 bytes.
#pragma once

enum SymbolClass : int {
    SC_VARIABLE = 0,
    SC_CONSTANT = 1,
    SC_PREDICATE = 2,
    SC_CONNECTIVE = 3,
    SC_QUANTIFIER = 4,
    SC_COMMA = 5,
    SC_LPAREN = 6,
    SC_RPAREN = 7,
};

struct Symbol {
    SymbolClass symbolClass; // the kind of symbol
    const char* text;        // NUL-terminated cp949 bytes, matched exactly by the lexer
    int arity;               // predicates: arguments; connectives: operands; quantifiers: 1; else 0
};

constexpr int SYMBOL_COUNT = 46;
constexpr int NO_SYMBOL = 46; // a lookup that finds no symbol

// Indices other code relies on. ORDER SYMBOLS: keep in step with SymbolTable.
enum SymbolIndex : int {
    SYM_X = 0, SYM_Y, SYM_Z, SYM_U, SYM_V, SYM_W,           // variables 0..5
    SYM_A = 6, SYM_B, SYM_C, SYM_D, SYM_E,                  // constants a..e
    SYM_C0 = 11, SYM_C9 = 20,                               // constants c0..c9
    SYM_EQUAL = 21, SYM_NOT_EQUAL, SYM_CIRCLE, SYM_SQUARE, SYM_TRIANGLE,
    SYM_LARGE, SYM_MEDIUM, SYM_SMALL, SYM_LARGER, SYM_SMALLER,
    SYM_LEFT, SYM_RIGHT, SYM_FRONT, SYM_BACK, SYM_BETWEEN,  // predicates 21..35
    SYM_NOT = 36, SYM_AND, SYM_OR, SYM_IMPLIES, SYM_IFF,    // connectives 36..40
    SYM_FORALL = 41, SYM_EXISTS,                            // quantifiers 41..42
    SYM_COMMA = 43, SYM_LPAREN, SYM_RPAREN,
};

extern const Symbol SymbolTable[SYMBOL_COUNT];

// Label L <-> constant symbol L + 5.
inline int ConstantLabel(int symbol) { return symbol - 5; }
inline int LabelSymbol(int label) { return label + 5; }

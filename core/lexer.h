// SPDX-License-Identifier: GPL-3.0-or-later
// The lexer: one formula line of code-page-949 bytes into the SymbolTable
// indices of its symbols, found by the longest-prefix rule over the symbols'
// bytes. It knows nothing of formulas; whether the symbols form one is the
// parser's business.
#pragma once

struct EvalContext;

constexpr int MAX_TOKENS = 128; // symbols in one line, and in the parser's copy

// The symbols of one line, in order.
struct TokenList {
    int count;              // 0..MAX_TOKENS
    int tokens[MAX_TOKENS]; // SymbolTable indices 0..45
};

// Lexes the NUL-terminated text into tokens. Returns the number of tokens
// (1..MAX_TOKENS); 0 for a line of nothing but white space (nothing reported);
// -1 after reporting through the context a piece that is no symbol, or a line of
// more than MAX_TOKENS symbols. After -1 the stored tokens are to be ignored.
int Lex(const EvalContext& ctx, const char* text, TokenList* tokens);

// The SymbolTable index whose text equals s, or NO_SYMBOL.
int MatchExact(const char* s);

// The first SymbolTable index whose text begins with the bytes of s (a text
// shorter than s never matches), or NO_SYMBOL.
int MatchPrefix(const char* s);

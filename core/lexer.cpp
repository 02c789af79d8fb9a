// SPDX-License-Identifier: GPL-3.0-or-later
// The lexer. Reads a line byte by byte, keeping the pending text of the token
// being read as long as it is still the beginning of some symbol's text; a
// token ends at white space, at the end of the line, or at the first byte that
// cannot continue it. It works on bytes alone: the two bytes of a Korean
// character are matched one after the other. Reports go through the context.
#include "core/lexer.h"

#include <cstring>

#include "text/cp949.h"
#include "core/context.h"
#include "core/report.h"
#include "core/symbols.h"

// The longest symbol text is 6 bytes; a candidate is at most one byte more.
constexpr int PENDING_SIZE = 8;

// Both look at a symbol's first byte before its whole text: the lexer asks
// them for every byte of a line, and most symbols differ from the text in
// its first byte already.
int MatchExact(const char* s)
{
    for (int i = 0; i < SYMBOL_COUNT; i++)
        if (SymbolTable[i].text[0] == s[0] && strcmp(SymbolTable[i].text, s) == 0)
            return i;
    return NO_SYMBOL;
}

int MatchPrefix(const char* s)
{
    size_t length = strlen(s);
    for (int i = 0; i < SYMBOL_COUNT; i++)
        if ((length == 0 || SymbolTable[i].text[0] == s[0]) && strncmp(SymbolTable[i].text, s, length) == 0)
            return i; // strncmp stops at a shorter text's NUL, which differs from s
    return NO_SYMBOL;
}

// The message for text that is no symbol, with the token's 1-based ordinal.
static int ReportNoSymbol(const EvalContext& ctx, int ordinal, const char* pending)
{
    Report(ctx, 0, "%d \xC0\xDA\xB8\xAE\xC0\xC7 \"%s\"\xB8\xA6 \xBE\xCB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9." /* %d 자리의 "%s"를 알 수 없습니다. */,
            ordinal, pending);
    return -1;
}

// Reports the token that starts at start and whose bytes taken so far are
// pending (a prefix of the bytes at start). The message quotes whole
// characters: the pending text stops after the first byte that continues no
// symbol, which may be the lead byte of a two-byte character (a line of only
// 다, whose lead byte begins 더크다), and then the trail byte that follows in
// the line is quoted with it. A token whose very first byte begins no symbol
// quotes that one character.
static int ReportToken(const EvalContext& ctx, int ordinal, const char* pending, const unsigned char* start)
{
    char first[2] = {(char)start[0], 0};
    int length = MatchPrefix(first) != NO_SYMBOL ? (int)strlen(pending) : 0;
    int at = 0; // the end of the last whole character of the quoted text
    do
        at += IsDoubleByteChar(start[at], start[at + 1]) ? 2 : 1;
    while (at < length);
    char quoted[PENDING_SIZE + 1];
    memcpy(quoted, start, (size_t)at);
    quoted[at] = 0;
    return ReportNoSymbol(ctx, ordinal, quoted);
}

// Stores the pending text, the token that starts at start, as the next token;
// -1 after a report when it is no symbol or when the list is full.
static int StoreToken(const EvalContext& ctx, TokenList* list, const char* pending, const unsigned char* start)
{
    int symbol = MatchExact(pending);
    if (symbol == NO_SYMBOL)
        return ReportToken(ctx, list->count + 1, pending, start);
    if (list->count == MAX_TOKENS) {
        Report(ctx, 0, "\xC7\xD1 \xC7\xE0\xBF\xA1 \xB1\xE2\xC8\xA3\xB0\xA1 128\xB0\xB3\xBA\xB8\xB4\xD9 \xB8\xB9\xBE\xC6 \xC1\xB6\xBB\xE7\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9." /* 한 행에 기호가 128개보다 많아 조사할 수 없습니다. */);
        return -1;
    }
    list->tokens[list->count++] = symbol;
    return 0;
}

int Lex(const EvalContext& ctx, const char* text, TokenList* list)
{
    const unsigned char* at = (const unsigned char*)text;
    const unsigned char* start = at;  // first byte of the token being read
    char pending[PENDING_SIZE] = {0}; // bytes taken for the token being read
    int pendingLength = 0;
    int inToken = 0;                  // a byte of a token has been taken
    list->count = 0;
    for (;; at++) {
        unsigned char c = *at;
        if (c != 0 && !IsSpaceByte(c)) {
            inToken = 1;
            if (pendingLength == 0)
                start = at;
            pending[pendingLength] = (char)c; // the candidate: pending text + c
            pending[pendingLength + 1] = 0;
            if (MatchPrefix(pending) != NO_SYMBOL) {
                pendingLength++;
                continue;
            }
            pending[pendingLength] = 0;
            if (pendingLength == 0)
                return ReportToken(ctx, list->count + 1, pending, at);
            if (StoreToken(ctx, list, pending, start) < 0)
                return -1;
            // c starts the next token untested; a token that cannot be
            // completed is caught at its next byte or where it ends.
            pending[0] = (char)c;
            pending[1] = 0;
            pendingLength = 1;
            start = at;
            continue;
        }
        if (inToken) {
            if (StoreToken(ctx, list, pending, start) < 0)
                return -1;
            inToken = 0;
            pending[0] = 0;
            pendingLength = 0;
        }
        if (c == 0)
            return list->count;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard's text filtered for the formula editor (see clipboard_text.h).
// The look-alikes are one table; the characters the language has come from
// the symbol table itself, so that the two never drift apart.
#include "panels/clipboard_text.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "text/cp949.h"
#include "core/symbols.h"

// A character that stands for one of the language's own, or a run of them
// that stands for a run of ASCII characters: first + k becomes text[0] + k.
struct LookAlike {
    uint32_t first, last; // the code points
    const char* text;     // what they become (cp949)
};
static const LookAlike LookAlikes[] = {
    /* first   last    becomes */
    {0x003D, 0x003D, "\xA3\xBD"}, /* = : ＝ */
    {0x007E, 0x007E, "\xA1\xAD"}, /* ~ : ∼ */
    {0x00AC, 0x00AC, "\xA1\xAD"}, /* ¬ : ∼ */
    {0xFFE2, 0xFFE2, "\xA1\xAD"}, /* ￢ (full-width ¬) : ∼ */
    {0xFF5E, 0xFF5E, "\xA1\xAD"}, /* ～ (full-width ~) : ∼ */
    {0x0026, 0x0026, "\xA1\xFC"}, /* & : ∧ */
    {0x007C, 0x007C, "\xA1\xFD"}, /* | : ∨ */
    {0x21D2, 0x21D2, "\xA1\xE6"}, /* ⇒ : → */
    {0x21D4, 0x21D4, "\xA1\xEA"}, /* ⇔ : ↔ */
    {0xFF21, 0xFF3A, "A"},        /* Ａ..Ｚ : A..Z (then left out: no capital is the language's) */
    {0xFF41, 0xFF5A, "a"},        /* ａ..ｚ : a..z */
    {0xFF10, 0xFF19, "0"},        /* ０..９ : 0..9 */
    {0xFF08, 0xFF08, "("},        /* （ : ( */
    {0xFF09, 0xFF09, ")"},        /* ） : ) */
    {0xFF0C, 0xFF0C, ","},        /* ， : , */
    {0x0009, 0x0009, " "},        /* tab : space */
    {0x00A0, 0x00A0, " "},        /* no-break space : space */
    {0x3000, 0x3000, " "},        /* ideographic space : space */
};

// The character (one or two cp949 bytes) a look-alike becomes; 0 when the
// code point has none.
static int LookAlikeOf(uint32_t c, char* bytes)
{
    for (const LookAlike& row : LookAlikes) {
        if (c < row.first || c > row.last)
            continue;
        int n = (int)std::strlen(row.text);
        std::memcpy(bytes, row.text, (size_t)n);
        if (row.first != row.last)
            bytes[0] = (char)(row.text[0] + (char)(c - row.first));
        return n;
    }
    return 0;
}

// 1 for a space and for each character that occurs in a symbol's text.
static int IsLanguageCharacter(const char* bytes, int n)
{
    if (n == 1 && bytes[0] == ' ')
        return 1;
    for (const Symbol& symbol : SymbolTable) {
        const char* text = symbol.text;
        for (int at = 0; text[at] != 0;) {
            int length = IsSingleByteChar((unsigned char)text[at]) ? 1 : 2;
            if (length == n && std::memcmp(text + at, bytes, (size_t)n) == 0)
                return 1;
            at += length;
        }
    }
    return 0;
}

// How a left-out character is named in the box.
static std::string NameOf(const ClipboardChar& c)
{
    if (c.length > 0 && c.codePoint >= 0x20 && c.codePoint != 0x7F)
        return std::string(c.bytes, (size_t)c.length);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", (unsigned)c.codePoint);
    return name;
}

void FilterPasteText(const ClipboardChar* chars, int count, PasteText* out)
{
    out->lines.clear();
    out->leftOut.clear();
    // The names already in leftOut: a clipboard may hold tens of thousands of
    // different characters, each looked up once.
    std::unordered_set<std::string> named;
    for (int i = 0; i < count; i++) {
        const ClipboardChar& c = chars[i];
        if (c.codePoint == '\r' || c.codePoint == '\n') {
            if (c.codePoint == '\r' && i + 1 < count && chars[i + 1].codePoint == '\n')
                i++;
            out->lines += '\n';
            continue;
        }
        char bytes[2];
        int n = LookAlikeOf(c.codePoint, bytes);
        if (n == 0) {
            n = c.length;
            std::memcpy(bytes, c.bytes, sizeof bytes);
        }
        if (n > 0 && IsLanguageCharacter(bytes, n)) {
            out->lines.append(bytes, (size_t)n);
            continue;
        }
        std::string name = NameOf(c);
        if (named.insert(name).second)
            out->leftOut.push_back(name);
    }
}

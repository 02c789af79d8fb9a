// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the lexer as the inspection uses it: lines into
// symbol indices by the longest-prefix rule, white space, and the message
// that quotes the piece of a line that is no symbol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lexer.h"
#include "core/symbols.h"
#include "support/cp949.h"
#include "support/report_recorder.h"
#include "tests/support/test_context.h"

namespace {

// The student's message for a piece that is no symbol, in cp949.
std::string NoSymbolMessage(int ordinal, const std::string& quoted)
{
    // The quoted piece is spliced in as raw bytes and not converted, because it can be a lone lead
    // byte that is no text by itself.
    return std::to_string(ordinal) + Cp949(" 자리의 \"") + quoted + Cp949("\"를 알 수 없습니다.");
}

std::vector<int> Tokens(const TokenList& list, int count)
{
    // A failed Lex returns -1; it is treated as an empty list, so the pointers never form a
    // backward range.
    return std::vector<int>(list.tokens, list.tokens + (count > 0 ? count : 0));
}

// A line with either its symbol indices or the one message it must cause. An ordinal of 0 marks a
// line that lexes, which is possible because the message counts pieces from 1.
struct LexRow {
    const char* id;
    std::string line;         // cp949 bytes
    std::vector<int> tokens;  // expected when the line lexes
    int ordinal;              // expected %d of the message, 0 when none
    std::string quoted;       // expected %s of the message
};

void CheckRows(const std::vector<LexRow>& rows)
{
    ReportRecorder recorder;
    for (const LexRow& r : rows) {
        SCOPED_TRACE(std::string(r.id) + ": " + Utf8(r.line));
        recorder.clear();
        TokenList list;
        int n = Lex(TestContext(), r.line.c_str(), &list);
        if (r.ordinal == 0) {
            EXPECT_EQ(n, (int)r.tokens.size());
            EXPECT_EQ(Tokens(list, n), r.tokens);
            EXPECT_TRUE(recorder.reports().empty());
        } else {
            EXPECT_EQ(n, -1);
            ASSERT_EQ(recorder.reports().size(), 1u);
            EXPECT_EQ(recorder.reports()[0].fatal, 0);
            EXPECT_EQ(Utf8(recorder.reports()[0].text), Utf8(NoSymbolMessage(r.ordinal, r.quoted)));
        }
    }
}

// The longest symbol wins at each position: cc0 is c (8) and then c0 (11), because cc begins no
// symbol, while c0 alone is one token and not c followed by a stray 0. White space only separates,
// and the order of the symbols is not judged here. The last row runs through all indices from 0 to
// 45 without a space.
TEST(Lexer, LinesThatLex)
{
    CheckRows({
        {"empty", "", {}, 0, ""},
        {"spaces", "   ", {}, 0, ""},
        {"all white space bytes", "\t\n\v\f\r ", {}, 0, ""},
        {"one variable", "x", {0}, 0, ""},
        {"tab between", "x\ty", {0, 1}, 0, ""},
        {"trailing CR LF", "x\r\n", {0}, 0, ""},
        {"c then c0", "cc0", {8, 11}, 0, ""},
        {"two constants", "a b", {6, 7}, 0, ""},
        {"c0 is one token", "c0", {11}, 0, ""},
        {"double negation", Cp949("∼∼x"), {36, 36, 0}, 0, ""},
        {"larger", Cp949("더크다(a,b)"), {29, 44, 6, 43, 7, 45}, 0, ""},
        {"unspaced variables", "xy", {0, 1}, 0, ""},
        {"quantifier prefix", Cp949("∀x∃y"), {41, 0, 42, 1}, 0, ""},
        {"circle of x", Cp949("원(x)"), {23, 44, 0, 45}, 0, ""},
        {"infix identity", "x\xA3\xBDy", {0, 21, 1}, 0, ""},
        {"square and triangle share a byte", Cp949("사각형삼각형"), {24, 25}, 0, ""},
        {"smaller", Cp949("더작다(c9,e)"), {30, 44, 20, 43, 10, 45}, 0, ""},
        {"not a formula still lexes", Cp949("원(x) ∧ 사각형(y) ∧"),
         {23, 44, 0, 45, 37, 24, 44, 1, 45, 37}, 0, ""},
        {"every symbol unspaced",
         Cp949("xyzuvwabcdec0c1c2c3c4c5c6c7c8c9＝≠원사각형삼각형크다중간작다더크다더작다왼쪽오른쪽앞뒤가운데∼∧∨→↔∀∃,()"),
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
          23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45},
         0, ""},
    });
}

TEST(Lexer, PiecesThatAreNoSymbol)
{
    CheckRows({
        {"c10", "c10", {}, 2, "0"},
        {"x5", "x5", {}, 2, "5"},
        {"x5 then more", "x5y", {}, 2, "5"},
        {"deo alone", Cp949("더x"), {}, 1, Cp949("더")},
        {"space inside a word", Cp949("사각 형"), {}, 1, Cp949("사각")},
        {"half a word at the end", Cp949("원(a) 가운"), {}, 5, Cp949("가운")},
        // A token whose first byte begins no symbol quotes that character.
        {"digit first", "5x", {}, 1, "5"},
        {"c then space 0", "c 0", {}, 2, "0"},
        {"unknown letter after tokens", "x y q", {}, 3, "q"},
        {"unknown Korean syllable", Cp949("x 한"), {}, 2, Cp949("한")},
        {"Korean syllable after a token", Cp949("x한"), {}, 2, Cp949("한")},
        // A syllable whose lead byte begins a longer word, but not its trail
        // byte: the whole syllable is quoted, never its lead byte alone.
        {"da alone", Cp949("다"), {}, 1, Cp949("다")},
        {"un alone", Cp949("운"), {}, 1, Cp949("운")},
        {"de alone", Cp949("데"), {}, 1, Cp949("데")},
        {"gak alone", Cp949("각"), {}, 1, Cp949("각")},
        {"da after a word", Cp949("크다다"), {}, 2, Cp949("다")},
        {"da before a paren", Cp949("다(a)"), {}, 1, Cp949("다")},
        {"deo then da", Cp949("더다"), {}, 1, Cp949("더")},
        {"lone lead byte at the end", "x \xB0", {}, 2, "\xB0"},
        {"lead byte before a space", "\xC7 x", {}, 1, "\xC7"},
        {"byte 0x80", "\x80", {}, 1, "\x80"},
        {"byte 0xFF", "a\xFF", {}, 2, "\xFF"},
    });
}

TEST(Lexer, LinesOfMoreThan128SymbolsAreRefusedWithinTheList)
{
    ReportRecorder recorder;
    std::string line;
    for (int i = 0; i < MAX_TOKENS; i++)
        line += "x";
    TokenList list;
    EXPECT_EQ(Lex(TestContext(), line.c_str(), &list), MAX_TOKENS);
    EXPECT_TRUE(recorder.reports().empty());

    // 511 bytes of x: far more symbols than the list holds.
    const std::string tooLong[] = {line + "y", line + " y ", std::string(511, 'x'), line + "(" + line};
    for (const std::string& l : tooLong) {
        recorder.clear();
        list.tokens[0] = -7;
        EXPECT_EQ(Lex(TestContext(), l.c_str(), &list), -1) << l.size();
        ASSERT_EQ(recorder.reports().size(), 1u);
        EXPECT_EQ(recorder.reports()[0].fatal, 0);
        EXPECT_EQ(Utf8(recorder.reports()[0].text), "한 행에 기호가 128개보다 많아 조사할 수 없습니다.");
    }
}

// MatchExact wants the whole text of a symbol; MatchPrefix accepts a text that some symbol begins
// with and answers the lowest such index. So 더 is no symbol but gives 29, the first of 29 and 30,
// and c gives 8 from both, although c0 to c9 begin with it as well. A text that goes on past a
// full symbol matches neither way.
TEST(Lexer, MatchExactAndMatchPrefix)
{
    const struct { std::string s; int exact; int prefix; } rows[] = {
        {"x", 0, 0},
        {"c", 8, 8},
        {"c9", 20, 20},
        {"c10", NO_SYMBOL, NO_SYMBOL},
        {"\xBB", NO_SYMBOL, 24},                // first byte of 사각형 and 삼각형
        {Cp949("더"), NO_SYMBOL, 29},
        {Cp949("더작"), NO_SYMBOL, 30},
        {Cp949("가운데"), 35, 35},
        {Cp949("가운데x"), NO_SYMBOL, NO_SYMBOL}, // longer than any text
        {"q", NO_SYMBOL, NO_SYMBOL},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(MatchExact(r.s.c_str()), r.exact) << Utf8(r.s);
        EXPECT_EQ(MatchPrefix(r.s.c_str()), r.prefix) << Utf8(r.s);
    }
}

} // namespace

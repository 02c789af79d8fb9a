// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the text at the file-system boundary: display
// names of paths in the system's UTF-8 as cp949 text, and cp949 back to UTF-8.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/system_text.h"

namespace {

struct ConversionCase {
    const char* id;
    std::string input;
    std::string title;   // FileTitleOf
    std::string display; // PathToDisplayText
};

const std::vector<ConversionCase> PATH_CASES = {
    {"ascii", "class3/kim.sem", "kim.sem", "class3/kim.sem"},
    {"no-folder", "kim.sem", "kim.sem", "kim.sem"},
    {"absolute-korean", "/home/\xEB\xB0\x98/\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98.sem", /* /home/반/김철수.sem */
     "\xB1\xE8\xC3\xB6\xBC\xF6.sem" /* 김철수.sem */, "/home/\xB9\xDD/\xB1\xE8\xC3\xB6\xBC\xF6.sem" /* /home/반/김철수.sem */},
    {"trailing-slash", "class3/", "class3", "class3/"},
    {"not-in-cp949", "\xF0\x9F\x98\x80" "a.sem" /* an emoji */, "?a.sem", "?a.sem"},
    {"not-utf8", "b\xFF" "c.sem", "b?c.sem", "b?c.sem"},
    {"cut-utf8-at-end", "d\xEA\xB9", "d?", "d?"},
    // A broken sequence is one '?' for the longest piece that begins a
    // character; what follows it stays.
    {"cut-utf8-then-ascii", "\xD4i.sem", "?i.sem", "?i.sem"},
    {"cut-3-byte-then-hangul", "\xEA\xB9\xEA\xB9\x80.sem", "?\xB1\xE8.sem" /* ?김.sem */, "?\xB1\xE8.sem"},
    {"surrogate", "\xED\xA0\x80s", "???s", "???s"},
    {"empty", "", "", ""},
};

TEST(SystemText, PathsBecomeCp949DisplayText)
{
    for (const ConversionCase& c : PATH_CASES) {
        SCOPED_TRACE(c.id);
        char out[512];
        EXPECT_EQ(FileTitleOf(c.input.c_str(), out, sizeof out), (int)c.title.size());
        EXPECT_EQ(std::string(out), c.title);
        EXPECT_EQ(PathToDisplayText(c.input.c_str(), out, sizeof out), (int)c.display.size());
        EXPECT_EQ(std::string(out), c.display);
    }
}

TEST(SystemText, Cp949BecomesUtf8)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xBF\xF8(a) \xA1\xC1" /* 원(a) ≠ */, "\xEC\x9B\x90(a) \xE2\x89\xA0" /* 원(a) ≠ in UTF-8 */},
        {"plain\n", "plain\n"},
        {"x\xFF" "y", "x?y"},
        {"end\xBF", "end?"},
        // A lead and a trail byte that iconv cannot map are one character:
        // one '?', and the trail byte begins nothing after it.
        {"\xC9\xA1\xB0\xA1" /* user-defined row 0xC9, then 가 */, "?\xEA\xB0\x80" /* ?가 */},
        {"\xC6\x53x" /* past the last syllable of row 0xC6 */, "?x"},
        // A gap in a row of symbols, after which iconv's input has moved on
        // already: the character after it stays.
        {"\xA2\xE8\xD5\xBC" /* row 0xA2 past its last symbol, then 欖 */, "?\xE6\xAC\x96"},
        {"\xA2\xE8" "a", "?a"},
    };
    for (const auto& [input, expected] : cases) {
        char out[64];
        EXPECT_EQ(Cp949ToUtf8(input.c_str(), out, sizeof out), (int)expected.size());
        EXPECT_EQ(std::string(out), expected);
    }
}

TEST(SystemText, AShortBufferNeverSplitsACharacter)
{
    char out[6];
    // 김철수 is 6 bytes in cp949: only two characters fit with the terminator.
    EXPECT_EQ(FileTitleOf("\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98", out, sizeof out), 4);
    EXPECT_EQ(std::string(out), "\xB1\xE8\xC3\xB6" /* 김철 */);
    // 원 is 3 bytes in UTF-8: one fits in 4, none in 3.
    EXPECT_EQ(Cp949ToUtf8("\xBF\xF8\xBF\xF8", out, 4), 3);
    EXPECT_EQ(Cp949ToUtf8("\xBF\xF8", out, 3), 0);
    EXPECT_STREQ(out, "");
}

} // namespace

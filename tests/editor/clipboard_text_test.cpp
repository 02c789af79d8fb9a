// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the paste filter on a clipboard of many
// characters: what is left out is named once each, in the order of first
// appearance, however many different characters the clipboard holds, and the
// language's characters among them still reach the line. (How long it takes
// is bench/bench_paste.cpp's business.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panels/clipboard_text.h"

namespace {

ClipboardChar Char(uint32_t codePoint, const std::string& bytes)
{
    ClipboardChar c{codePoint, {0, 0}, (int)bytes.size()};
    for (size_t i = 0; i < bytes.size() && i < 2; i++)
        c.bytes[i] = bytes[i];
    return c;
}

std::string Hex(uint32_t codePoint)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", (unsigned)codePoint);
    return name;
}

TEST(PasteFilter, ThirtyTwoThousandDifferentCharactersAreEachNamedOnceInOrder)
{
    constexpr int DIFFERENT = 32768;
    // Two rounds of the same characters (code page 949 lacks them all), each
    // round followed by x and 가, which the language has; 한 (C7 D1), which
    // it has not, at both ends.
    std::vector<ClipboardChar> chars;
    chars.push_back(Char(0xD55C, "\xC7\xD1"));
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < DIFFERENT; i++)
            chars.push_back(Char(0x10000u + (uint32_t)((i * 7919) % DIFFERENT), ""));
        chars.push_back(Char('x', "x"));
        chars.push_back(Char(0xAC00, "\xB0\xA1"));
    }
    chars.push_back(Char(0xD55C, "\xC7\xD1"));

    PasteText text;
    FilterPasteText(chars.data(), (int)chars.size(), &text);
    EXPECT_EQ(text.lines, "x\xB0\xA1x\xB0\xA1");
    ASSERT_EQ(text.leftOut.size(), (size_t)DIFFERENT + 1);
    EXPECT_EQ(text.leftOut[0], "\xC7\xD1");
    for (int i = 0; i < DIFFERENT; i++)
        ASSERT_EQ(text.leftOut[(size_t)i + 1], Hex(0x10000u + (uint32_t)((i * 7919) % DIFFERENT))) << i;

    // A second filtering starts afresh: nothing of the first is remembered.
    FilterPasteText(chars.data() + 1, 1, &text);
    ASSERT_EQ(text.leftOut.size(), 1u);
    EXPECT_EQ(text.leftOut[0], Hex(0x10000u));
}

} // namespace

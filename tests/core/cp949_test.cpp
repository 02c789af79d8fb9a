// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the byte classes of text/cp949.h, checked over
// all 256 bytes against the code page itself as the C library's iconv
// decodes it: every byte alone, and every pair of bytes.
#include <iconv.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "text/cp949.h"

namespace {

// The characters iconv decodes from exactly these bytes, every byte used;
// empty when they are no complete text of the code page.
std::u32string Decode(iconv_t codes, const char* bytes, size_t length)
{
    char32_t out[4];
    char* in = const_cast<char*>(bytes);
    char* to = (char*)out;
    size_t left = length, room = sizeof out;
    iconv(codes, nullptr, nullptr, nullptr, nullptr);
    if (iconv(codes, &in, &left, &to, &room) == (size_t)-1 || left != 0)
        return U"";
    return std::u32string(out, (sizeof out - room) / sizeof(char32_t));
}

// The code page as iconv reads it, byte by byte.
struct CodePage {
    std::array<bool, 256> ascii{};     // decodes alone as the ASCII character of its code
    std::array<bool, 256> begins{};    // first byte of some pair that is one character
    std::array<bool, 256> completes{}; // second byte of some pair that is one character
    std::vector<std::pair<int, int>> pairs; // every pair that is one character
};

CodePage ReadCodePage(iconv_t codes)
{
    CodePage page;
    for (int b = 0; b < 256; b++) {
        char byte = (char)b;
        page.ascii[b] = Decode(codes, &byte, 1) == std::u32string(1, (char32_t)b);
    }
    for (int first = 0; first < 256; first++)
        for (int second = 0; second < 256; second++) {
            char pair[2] = {(char)first, (char)second};
            if (Decode(codes, pair, 2).size() == 1) { // one character, not two one-byte ones
                page.begins[first] = true;
                page.completes[second] = true;
                page.pairs.emplace_back(first, second);
            }
        }
    return page;
}

// The user-defined rows 0xC9 and 0xFE: lead bytes of the code page whose
// characters iconv leaves unmapped, so that no pair of theirs decodes.
bool IsUserDefinedRow(int b) { return b == 0xC9 || b == 0xFE; }

std::string Hex(int b)
{
    char text[8];
    snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

TEST(Cp949, EveryByteIsClassedAsTheCodePageDecodesIt)
{
    iconv_t codes = iconv_open("UTF-32LE", "CP949");
    ASSERT_NE(codes, (iconv_t)-1) << "iconv knows no CP949";
    const CodePage page = ReadCodePage(codes);
    iconv_close(codes);
    for (int b = 0; b < 256; b++) {
        SCOPED_TRACE(Hex(b));
        unsigned char byte = (unsigned char)b;
        EXPECT_EQ(IsAsciiByte(byte) != 0, page.ascii[b]);
        EXPECT_EQ(IsLeadByte(byte) != 0, page.begins[b] || IsUserDefinedRow(b));
        EXPECT_EQ(IsTrailByte(byte) != 0, page.completes[b]);
        // The C locale's classes of the ASCII character the byte is alone.
        EXPECT_EQ(IsSingleByteChar(byte) != 0, page.ascii[b] && std::isprint(b));
        EXPECT_EQ(IsSpaceByte(byte) != 0, page.ascii[b] && std::isspace(b));
    }
    int refused = 0;
    for (auto [first, second] : page.pairs)
        if (!IsDoubleByteChar((unsigned char)first, (unsigned char)second) && refused++ < 5)
            ADD_FAILURE() << Hex(first) << " " << Hex(second) << " is one character";
    EXPECT_EQ(refused, 0);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the system's UTF-8 bytes and the program's code page
// 949, through the C library's iconv. No window system is involved; the
// conversion descriptors are opened once and kept for the whole run.
#include "document/system_text.h"

#include <cstring>

#include <iconv.h>

#include "text/cp949.h"

static iconv_t Utf8ToCp949 = (iconv_t)-1; // opened on first use
static iconv_t Cp949ToUtf8Codes = (iconv_t)-1;

size_t Utf8Piece(const char* text, size_t left, uint32_t* code)
{
    unsigned char byte = (unsigned char)text[0];
    size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;
    uint32_t value = byte;
    if (byte >= 0xC2 && byte <= 0xDF)
        length = 2, value = byte & 0x1F;
    else if (byte >= 0xE0 && byte <= 0xEF)
        length = 3, value = byte & 0x0F;
    else if (byte >= 0xF0 && byte <= 0xF4)
        length = 4, value = byte & 0x07;
    if (byte == 0xE0)
        low = 0xA0;
    else if (byte == 0xED)
        high = 0x9F;
    else if (byte == 0xF0)
        low = 0x90;
    else if (byte == 0xF4)
        high = 0x8F;
    size_t n = 1;
    for (; n < length && n < left; n++) {
        unsigned char next = (unsigned char)text[n];
        if (n == 1 ? next < low || next > high : next < 0x80 || next > 0xBF)
            break;
        value = (value << 6) | (next & 0x3F);
    }
    int whole = n == length && (byte < 0x80 || length > 1);
    if (code != nullptr)
        *code = whole ? value : NO_CODE_POINT;
    return n;
}

static size_t Utf8SequenceLength(const char* text, size_t left) { return Utf8Piece(text, left, nullptr); }

// Converts length bytes of text through codes into out, one character at a
// time (measure gives the length of the character, or of the piece that is
// none, that begins the text): a character that converts becomes its bytes,
// anything else one '?'. iconv is handed one character alone, because after
// a character that it cannot convert it leaves its input pointer before it
// or after it depending on the converter and the character (glibc's UHC
// steps past an unmapped pair of a row, not past one of the user-defined
// rows), and the text around it must not depend on that. Stops short, at a
// character boundary, when out is full.
static int Convert(iconv_t* codes, const char* to, const char* from, const char* text, size_t length,
                   size_t (*measure)(const char*, size_t), char* out, int capacity)
{
    if (capacity <= 0)
        return 0;
    if (*codes == (iconv_t)-1)
        *codes = iconv_open(to, from);
    size_t room = (size_t)capacity - 1;
    size_t n = 0;
    if (*codes == (iconv_t)-1) {
        // No converter: keep the ASCII that both sides share.
        for (; n < length && n < room; n++)
            out[n] = IsAsciiByte((unsigned char)text[n]) ? text[n] : '?';
        out[n] = 0;
        return (int)n;
    }
    for (size_t at = 0; at < length;) {
        size_t size = measure(text + at, length - at);
        if (size == 0)
            size = 1;
        if (size > length - at)
            size = length - at;
        char converted[8];
        char* input = (char*)text + at;
        size_t left = size;
        char* output = converted;
        size_t free = sizeof converted;
        const char* piece = "?";
        size_t bytes = 1;
        if (iconv(*codes, &input, &left, &output, &free) != (size_t)-1 && left == 0 && output > converted) {
            piece = converted;
            bytes = (size_t)(output - converted);
        } else {
            iconv(*codes, nullptr, nullptr, nullptr, nullptr);
        }
        if (bytes > room - n)
            break;
        memcpy(out + n, piece, bytes);
        n += bytes;
        at += size;
    }
    out[n] = 0;
    return (int)n;
}

// Length of the cp949 character that begins text (left bytes remain): 2 for
// a lead byte and a trail byte, so that a character iconv cannot map (one of
// the user-defined rows 0xC9 and 0xFE, or a gap in a row) becomes one '?'
// and its trail byte is never read as the start of another; else 1.
static size_t Cp949CharLength(const char* text, size_t left)
{
    return left >= 2 && IsDoubleByteChar((unsigned char)text[0], (unsigned char)text[1]) ? 2 : 1;
}

int PathToDisplayText(const char* path, char* out, int capacity)
{
    return Convert(&Utf8ToCp949, "CP949", "UTF-8", path, strlen(path), Utf8SequenceLength, out, capacity);
}

int FileTitleOf(const char* path, char* out, int capacity)
{
    size_t end = strlen(path);
    while (end > 1 && path[end - 1] == '/')
        end--;
    size_t start = end;
    while (start > 0 && path[start - 1] != '/')
        start--;
    return Convert(&Utf8ToCp949, "CP949", "UTF-8", path + start, end - start, Utf8SequenceLength, out, capacity);
}

int Cp949ToUtf8(const char* text, char* out, int capacity)
{
    return Convert(&Cp949ToUtf8Codes, "UTF-8", "CP949", text, strlen(text), Cp949CharLength, out, capacity);
}

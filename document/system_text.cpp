// Conversions between the system's UTF-8 bytes and the program's code page
// 949, through the C library's iconv. No window system is involved; the
// conversion descriptors are opened once and kept for the whole run.
#include "document/system_text.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

#include "text/cp949.h"

static iconv_t Utf8ToCp949 = (iconv_t)-1; // opened on first use
static iconv_t Cp949ToUtf8Codes = (iconv_t)-1;

// Length of the UTF-8 sequence that begins text (left bytes remain), 1 for a
// byte that begins none, so that a bad byte is skipped alone.
static size_t Utf8SequenceLength(const char* text, size_t)
{
    unsigned char byte = (unsigned char)*text;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    return 1;
}

// Converts length bytes of text through codes into out. Where the input
// holds what cannot be converted, writes '?' and skips one character of it
// (skip gives its length). Stops short, at a character boundary, when out is
// full.
static int Convert(iconv_t* codes, const char* to, const char* from, const char* text, size_t length,
                   size_t (*skip)(const char*, size_t), char* out, int capacity)
{
    if (capacity <= 0)
        return 0;
    if (*codes == (iconv_t)-1)
        *codes = iconv_open(to, from);
    char* output = out;
    size_t room = (size_t)capacity - 1;
    if (*codes == (iconv_t)-1) {
        // No converter: keep the ASCII that both sides share.
        size_t n = 0;
        for (; n < length && n < room; n++)
            output[n] = IsAsciiByte((unsigned char)text[n]) ? text[n] : '?';
        output[n] = 0;
        return (int)n;
    }
    iconv(*codes, nullptr, nullptr, nullptr, nullptr);
    char* input = (char*)text;
    size_t left = length;
    while (left > 0) {
        if (iconv(*codes, &input, &left, &output, &room) != (size_t)-1)
            break;
        if (errno == E2BIG || room == 0)
            break;
        // EILSEQ or EINVAL: one character that cannot be converted.
        *output++ = '?';
        room--;
        size_t n = skip(input, left);
        if (n > left)
            n = left;
        input += n;
        left -= n;
        iconv(*codes, nullptr, nullptr, nullptr, nullptr);
    }
    *output = 0;
    return (int)(output - out);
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions between the system's UTF-8 and the program's code page 949
// (document/system_text.h, and the checker's one-line reports built on them),
// each against a reference that converts one character at a time:
//
// - UTF-8 to cp949 (PathToDisplayText, FileTitleOf): the input is cut into
//   well-formed characters and, where it is not UTF-8, into the longest
//   pieces that begin one (each of those one '?'). A character the code page
//   has becomes its bytes, any other one '?'.
// - cp949 to UTF-8 (Cp949ToUtf8, ReportAsOneLine): a byte below 0x80 is
//   itself, a lead and a trail byte are one character (its UTF-8, or one '?'
//   when the code page maps nothing there), any other byte one '?'.
//
// The output must be exactly the reference's pieces, as many of them as fit
// in the capacity the input chooses (a piece is never cut), valid text of its
// side, NUL-terminated, and the length returned its length. Where the input
// is valid and every character converts, the conversion back gives the input
// again. The output buffer has exactly the capacity given, on the heap, so
// that a write past it is caught.
//
// Input: byte 0 chooses the conversion (low 2 bits) and the capacity (the
// rest: a small one, or room for everything); the remaining bytes, up to the
// first NUL, are the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <iconv.h>

#include "text/cp949.h"
#include "core/report.h"
#include "document/checker.h"
#include "document/system_text.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "fuzz_cp949: %s\n", what);
        abort();
    }
}

// One character through iconv, alone: its bytes on the other side, or
// nothing when iconv takes it as no character or the other side lacks it.
struct OneCharacter {
    iconv_t codes;
    OneCharacter(const char* to, const char* from) : codes(iconv_open(to, from)) {}
    bool Convert(const std::string& in, std::string* out)
    {
        Check(codes != (iconv_t)-1, "iconv_open failed");
        iconv(codes, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* input = (char*)in.data();
        size_t left = in.size();
        char* output = buffer;
        size_t room = sizeof buffer;
        if (iconv(codes, &input, &left, &output, &room) == (size_t)-1 || left != 0)
            return false;
        // The shift state back to the initial one (no such state in either).
        if (iconv(codes, nullptr, nullptr, &output, &room) == (size_t)-1)
            return false;
        out->assign(buffer, (size_t)(output - buffer));
        return true;
    }
};

OneCharacter& ToCp949()
{
    static OneCharacter codes("CP949", "UTF-8");
    return codes;
}

OneCharacter& ToUtf8()
{
    static OneCharacter codes("UTF-8", "CP949");
    return codes;
}

// The length of the well-formed UTF-8 character at text[0] (Unicode's table
// of well-formed byte sequences), or, when none begins there, minus the
// length of the longest piece that begins one (at least 1).
int Utf8Piece(const unsigned char* text, size_t left)
{
    unsigned char b = text[0];
    int length;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4;
    else
        return -1;
    if (b == 0xE0)
        low = 0xA0;
    else if (b == 0xED)
        high = 0x9F;
    else if (b == 0xF0)
        low = 0x90;
    else if (b == 0xF4)
        high = 0x8F;
    int n = 1;
    for (; n < length && (size_t)n < left; n++) {
        unsigned char c = text[n];
        if (n == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
            break;
    }
    return n == length ? length : -n;
}

// The reference's pieces of UTF-8 text as cp949; *lossless (when asked) is
// whether every piece was a character that converted.
std::vector<std::string> Utf8Pieces(const std::string& text, bool* lossless = nullptr)
{
    std::vector<std::string> pieces;
    if (lossless != nullptr)
        *lossless = true;
    const unsigned char* bytes = (const unsigned char*)text.data();
    for (size_t at = 0; at < text.size();) {
        int n = Utf8Piece(bytes + at, text.size() - at);
        std::string out;
        // glibc's iconv drops Unicode's tag characters (U+E0000 to U+E007F)
        // without a word; the program shows a '?' for them as for any
        // character that gives no bytes.
        if (n < 0 || !ToCp949().Convert(text.substr(at, (size_t)n), &out) || out.empty()) {
            out = "?";
            if (lossless != nullptr)
                *lossless = false;
        }
        pieces.push_back(out);
        at += (size_t)(n < 0 ? -n : n);
    }
    return pieces;
}

// The reference's pieces of cp949 text as UTF-8.
std::vector<std::string> Cp949Pieces(const std::string& text)
{
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size();) {
        unsigned char b = (unsigned char)text[at];
        if (IsAsciiByte(b)) {
            pieces.push_back(std::string(1, (char)b));
            at++;
            continue;
        }
        std::string out;
        if (at + 1 < text.size() && IsDoubleByteChar(b, (unsigned char)text[at + 1])) {
            if (!ToUtf8().Convert(text.substr(at, 2), &out))
                out = "?";
            at += 2;
        } else {
            out = "?";
            at++;
        }
        pieces.push_back(out);
    }
    return pieces;
}

// As many whole pieces as fit in capacity - 1 bytes.
std::string Fitting(const std::vector<std::string>& pieces, int capacity)
{
    std::string text;
    for (const std::string& piece : pieces) {
        if (text.size() + piece.size() > (size_t)capacity - 1)
            break;
        text += piece;
    }
    return text;
}

std::string Joined(const std::vector<std::string>& pieces)
{
    return Fitting(pieces, 1 << 30);
}

bool IsValidUtf8(const std::string& text)
{
    const unsigned char* bytes = (const unsigned char*)text.data();
    for (size_t at = 0; at < text.size();) {
        int n = Utf8Piece(bytes + at, text.size() - at);
        if (n < 0)
            return false;
        at += (size_t)n;
    }
    return true;
}

// Every byte of 0x80 or above is a lead byte with its trail byte, and every
// such pair is a character that iconv maps back.
bool IsValidCp949(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        unsigned char b = (unsigned char)text[at];
        if (IsAsciiByte(b)) {
            at++;
            continue;
        }
        std::string out;
        if (at + 1 >= text.size() || !IsDoubleByteChar(b, (unsigned char)text[at + 1]) ||
            !ToUtf8().Convert(text.substr(at, 2), &out))
            return false;
        at += 2;
    }
    return true;
}

// Calls convert with an output of exactly capacity bytes, filled with a
// marker first, and checks what the header promises of every conversion.
template <typename Convert>
std::string Run(Convert convert, int capacity, const char* name)
{
    char* out = (char*)malloc((size_t)capacity);
    memset(out, 0x5A, (size_t)capacity);
    int length = convert(out, capacity);
    Check(length >= 0 && length <= capacity - 1, name);
    Check(out[length] == 0, "the result has no NUL where its length ends");
    Check(strlen(out) == (size_t)length, "the length returned is not the result's length");
    std::string result(out, (size_t)length);
    free(out);
    return result;
}

void Expect(const std::string& got, const std::string& wanted, const char* what)
{
    if (got == wanted)
        return;
    fprintf(stderr, "fuzz_cp949: %s\n  got   ", what);
    for (unsigned char c : got)
        fprintf(stderr, "%02X ", c);
    fprintf(stderr, "\n  wanted ");
    for (unsigned char c : wanted)
        fprintf(stderr, "%02X ", c);
    fprintf(stderr, "\n");
    abort();
}

// FileTitleOf's part of the path: the last component, trailing slashes
// ignored (a path of slashes alone keeps one).
std::string LastComponent(const std::string& path)
{
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        end--;
    size_t start = end;
    while (start > 0 && path[start - 1] != '/')
        start--;
    return path.substr(start, end - start);
}

void CheckUtf8ToCp949(const std::string& text, int capacity)
{
    bool lossless;
    std::vector<std::string> pieces = Utf8Pieces(text, &lossless);
    std::string display = Run([&](char* out, int room) { return PathToDisplayText(text.c_str(), out, room); },
                              capacity, "PathToDisplayText: length out of range");
    Expect(display, Fitting(pieces, capacity), "PathToDisplayText differs from one character at a time");
    Check(IsValidCp949(display), "PathToDisplayText gave bytes that are no cp949 text");

    std::string title = Run([&](char* out, int room) { return FileTitleOf(text.c_str(), out, room); }, capacity,
                            "FileTitleOf: length out of range");
    Expect(title, Fitting(Utf8Pieces(LastComponent(text)), capacity), "FileTitleOf differs from its component");

    // Valid UTF-8 of characters that the code page has all comes back.
    if (lossless && Fitting(pieces, capacity).size() == Joined(pieces).size()) {
        std::string back = Run([&](char* out, int room) { return Cp949ToUtf8(display.c_str(), out, room); },
                               (int)text.size() + 1, "Cp949ToUtf8: length out of range");
        Expect(back, text, "UTF-8 through cp949 and back is not the same text");
    }
}

void CheckCp949ToUtf8(const std::string& text, int capacity)
{
    std::vector<std::string> pieces = Cp949Pieces(text);
    std::string utf8 = Run([&](char* out, int room) { return Cp949ToUtf8(text.c_str(), out, room); }, capacity,
                           "Cp949ToUtf8: length out of range");
    Expect(utf8, Fitting(pieces, capacity), "Cp949ToUtf8 differs from one character at a time");
    Check(IsValidUtf8(utf8), "Cp949ToUtf8 gave bytes that are no UTF-8");

    // Valid cp949 (every pair one that iconv maps) all comes back.
    if (IsValidCp949(text) && utf8.size() == Joined(pieces).size()) {
        std::string back = Run([&](char* out, int room) { return PathToDisplayText(utf8.c_str(), out, room); },
                               (int)text.size() + 1, "PathToDisplayText: length out of range");
        Expect(back, text, "cp949 through UTF-8 and back is not the same text");
    }
}

// The checker's one-line form of a report: line breaks (LF, CR, CR LF) one
// space each, then UTF-8, then trimmed of white space at both ends.
void CheckOneLineReport(std::string text, int capacity)
{
    if (text.size() > (size_t)MYERROR_BUFFER_SIZE - 1)
        text.resize((size_t)MYERROR_BUFFER_SIZE - 1);
    std::string flat;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        flat += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    std::string wanted = Fitting(Cp949Pieces(flat), capacity);
    size_t end = wanted.size();
    while (end > 0 && IsSpaceByte((unsigned char)wanted[end - 1]))
        end--;
    size_t start = 0;
    while (start < end && IsSpaceByte((unsigned char)wanted[start]))
        start++;
    wanted = wanted.substr(start, end - start);
    char* out = (char*)malloc((size_t)capacity);
    ReportAsOneLine(text.c_str(), out, capacity);
    std::string got = out;
    free(out);
    Expect(got, wanted, "ReportAsOneLine differs from its parts");
    Check(got.find('\n') == std::string::npos && got.find('\r') == std::string::npos,
          "ReportAsOneLine left a line break");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int mode = data[0] & 3;
    int sizeChoice = data[0] >> 2; // 0..63
    std::string text((const char*)data + 1, size - 1);
    text.resize(strlen(text.c_str())); // the conversions take NUL-terminated text
    // Small capacities, where the cut falls, and often room for everything
    // (a cp949 byte can become at most three bytes of UTF-8).
    int capacity = sizeChoice < 48 ? 1 + sizeChoice : (int)text.size() * 3 + 1 + (sizeChoice & 3);
    switch (mode) {
    case 0: CheckUtf8ToCp949(text, capacity); break;
    case 1: CheckCp949ToUtf8(text, capacity); break;
    case 2: CheckOneLineReport(text, capacity); break;
    default:
        // Both directions, with room for everything.
        CheckUtf8ToCp949(text, (int)text.size() * 3 + 1);
        CheckCp949ToUtf8(text, (int)text.size() * 3 + 1);
        break;
    }
    return 0;
}

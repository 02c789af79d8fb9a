// SPDX-License-Identifier: GPL-3.0-or-later
// A paste, from the clipboard's characters to the document's lines: the
// filter of panels/clipboard_text.h (what is taken, the look-alikes, what is
// left out and how it is named), then PasteLines of panels/editor_model.h
// (the 511-byte and 50-line limits) on a document of up to 50 lines.
//
// Checked on every input:
// - The filtered text holds only the language's characters (those of the
//   symbols' texts), spaces and '\n', one '\n' for each line break of the
//   clipboard ("\n", "\r\n" or "\r").
// - The filter works character by character: the whole text gives what its
//   characters give one by one, and what is left out is the characters left
//   out alone, each named once (in order of appearance). A character that is
//   itself one of the language's is taken as it is; one that is not becomes
//   one character of the language (a look-alike) or nothing; a character left
//   out is named by its bytes, or as U+XXXX when it is a control character
//   or the code page lacks it.
// - The document after the paste is exactly what the rules give: the first
//   line into the current line at the caret (the rest of that line after
//   it), each further line a new line below, each cut to what fits in 511
//   bytes in whole characters, the lines past the 50th left out and counted;
//   *shortened and *dropped say so; the caret ends after the last text put
//   in; no line is longer than 511 bytes and each holds the language's
//   characters only.
// - A clipboard text that is the Unicode form of lines of the language's
//   symbols (as another program shows them) comes in as exactly those lines,
//   with nothing left out, and each line lexes to the same symbols.
//
// Input: byte 0 chooses how the rest becomes clipboard characters (low 2
// bits: UTF-8, raw code points, symbols, or raw entries with any bytes) and
// how many lines the document has (the rest); bytes 1..5 the current line's
// length, the caret and the other lines' text; the remaining bytes the
// clipboard.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <iconv.h>

#include "text/cp949.h"
#include "core/context.h"
#include "core/lexer.h"
#include "document/user_report.h"
#include "core/symbols.h"
#include "document/formula_lines.h"
#include "panels/clipboard_text.h"
#include "panels/editor_model.h"

// The target's own evaluation context.
static EvalContext Fuzz;

namespace {

constexpr size_t HEADER_BYTES = 6;
constexpr int MOST_CHARACTERS = 32768; // what the program takes from the clipboard at most

void Fail(const char* what, const std::string& detail = "")
{
    fprintf(stderr, "fuzz_paste: %s\n", what);
    if (!detail.empty()) {
        fprintf(stderr, "  ");
        for (unsigned char c : detail)
            fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        fprintf(stderr, "\n");
    }
    abort();
}

void Check(bool condition, const char* what, const std::string& detail = "")
{
    if (!condition)
        Fail(what, detail);
}

// The language's characters: every character of a symbol's text, and the space.
const std::set<std::string>& LanguageCharacters()
{
    static std::set<std::string> characters = [] {
        std::set<std::string> set = {" "};
        for (const Symbol& symbol : SymbolTable)
            for (const char* at = symbol.text; *at != 0;) {
                size_t n = IsSingleByteChar((unsigned char)*at) ? 1 : 2;
                set.insert(std::string(at, n));
                at += n;
            }
        return set;
    }();
    return characters;
}

bool IsLanguageCharacter(const std::string& bytes)
{
    return LanguageCharacters().count(bytes) != 0;
}

// Splits text of the language's characters into them; false when some part
// of it is none.
bool SplitCharacters(const std::string& text, std::vector<std::string>* characters)
{
    characters->clear();
    for (size_t at = 0; at < text.size();) {
        size_t n = IsSingleByteChar((unsigned char)text[at]) ? 1 : 2;
        if (at + n > text.size() || !IsLanguageCharacter(text.substr(at, n)))
            return false;
        characters->push_back(text.substr(at, n));
        at += n;
    }
    return true;
}

// A code point as the window system's layer hands it over: its cp949 bytes
// through iconv, when the code page has it in at most two bytes.
struct Encoder {
    iconv_t toCp949 = iconv_open("CP949", "UTF-32LE");
    iconv_t fromCp949 = iconv_open("UTF-32LE", "CP949");
    std::unordered_map<uint32_t, std::string> known;

    static bool Run(iconv_t codes, const char* in, size_t size, char* out, size_t room, size_t* written)
    {
        iconv(codes, nullptr, nullptr, nullptr, nullptr);
        char* input = (char*)in;
        char* output = out;
        size_t left = size, free = room;
        if (iconv(codes, &input, &left, &output, &free) == (size_t)-1 || left != 0)
            return false;
        *written = room - free;
        return true;
    }

    const std::string& Bytes(uint32_t c)
    {
        auto found = known.find(c);
        if (found != known.end())
            return found->second;
        std::string bytes;
        if (c < 0x80) {
            bytes.assign(1, (char)c);
        } else {
            char in[4] = {(char)(c & 0xFF), (char)((c >> 8) & 0xFF), (char)((c >> 16) & 0xFF), (char)(c >> 24)};
            char out[8];
            size_t written = 0;
            if (Run(toCp949, in, sizeof in, out, sizeof out, &written) && written <= 2)
                bytes.assign(out, written);
        }
        return known.emplace(c, bytes).first->second;
    }

    // The code point of one cp949 character; 0 when iconv has none.
    uint32_t CodePoint(const std::string& bytes)
    {
        unsigned char out[8];
        size_t written = 0;
        if (!Run(fromCp949, bytes.data(), bytes.size(), (char*)out, sizeof out, &written) || written != 4)
            return 0;
        return out[0] | out[1] << 8 | out[2] << 16 | (uint32_t)out[3] << 24;
    }

    ClipboardChar Entry(uint32_t c)
    {
        ClipboardChar entry = {c, {0, 0}, 0};
        const std::string& bytes = Bytes(c);
        entry.length = (int)bytes.size();
        for (int i = 0; i < entry.length; i++)
            entry.bytes[i] = bytes[(size_t)i];
        return entry;
    }
};

Encoder& Codes()
{
    static Encoder encoder;
    if (encoder.toCp949 == (iconv_t)-1 || encoder.fromCp949 == (iconv_t)-1)
        Fail("iconv_open failed");
    return encoder;
}

// The clipboard as UTF-8; a byte that begins no character is the code
// point of the same number (as Latin-1 would read it).
std::vector<ClipboardChar> FromUtf8(const uint8_t* data, size_t size)
{
    std::vector<ClipboardChar> chars;
    for (size_t at = 0; at < size;) {
        uint8_t b = data[at];
        int length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        uint32_t c = b;
        bool whole = length > 0 && at + (size_t)length <= size;
        if (length > 1 && whole) {
            c = b & (0x7F >> length);
            for (int i = 1; i < length && whole; i++) {
                whole = (data[at + (size_t)i] & 0xC0) == 0x80;
                c = c << 6 | (data[at + (size_t)i] & 0x3F);
            }
            whole = whole && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) &&
                    c >= (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u);
        }
        if (!whole) {
            c = b;
            length = 1;
        }
        chars.push_back(Codes().Entry(c));
        at += (size_t)length;
    }
    return chars;
}

// Three bytes a code point, anywhere in Unicode.
std::vector<ClipboardChar> FromCodePoints(const uint8_t* data, size_t size)
{
    std::vector<ClipboardChar> chars;
    for (size_t at = 0; at + 3 <= size; at += 3)
        chars.push_back(Codes().Entry(((uint32_t)data[at] << 16 | data[at + 1] << 8 | data[at + 2]) % 0x110000));
    return chars;
}

// Four bytes an entry, its bytes and length whatever the code point: what a
// careless layer below could hand over. Only the filter's own promises are
// checked on these.
std::vector<ClipboardChar> RawEntries(const uint8_t* data, size_t size)
{
    std::vector<ClipboardChar> chars;
    for (size_t at = 0; at + 4 <= size; at += 4) {
        ClipboardChar entry;
        entry.codePoint = (uint32_t)data[at] << 8 | data[at + 1];
        entry.bytes[0] = (char)data[at + 2];
        entry.bytes[1] = (char)data[at + 3];
        entry.length = (data[at] ^ data[at + 3]) % 3;
        chars.push_back(entry);
    }
    return chars;
}

// Lines of symbols (cp949, with the symbols of each) as their Unicode
// characters, the line breaks of all three kinds.
struct SymbolLines {
    std::vector<std::string> lines;
    std::vector<std::vector<int>> tokens;
};

std::vector<ClipboardChar> FromSymbols(const uint8_t* data, size_t size, SymbolLines* made)
{
    std::vector<ClipboardChar> chars;
    made->lines.assign(1, "");
    made->tokens.assign(1, {});
    auto put = [&](const char* text) {
        for (const char* at = text; *at != 0;) {
            size_t n = IsAsciiByte((unsigned char)*at) ? 1 : 2;
            std::string bytes(at, n);
            uint32_t c = n == 1 ? (uint32_t)(unsigned char)*at : Codes().CodePoint(bytes);
            Check(c != 0, "iconv has no code point for a character of a symbol", bytes);
            ClipboardChar entry = Codes().Entry(c);
            Check(std::string(entry.bytes, (size_t)entry.length) == bytes,
                  "a character of a symbol does not come back from its code point", bytes);
            chars.push_back(entry);
            at += n;
        }
    };
    for (size_t i = 0; i < size; i++) {
        int choice = data[i] % (SYMBOL_COUNT + 5);
        if (choice < SYMBOL_COUNT) {
            put(SymbolTable[choice].text);
            made->lines.back() += SymbolTable[choice].text;
            made->tokens.back().push_back(choice);
        } else if (choice < SYMBOL_COUNT + 2) {
            put(" ");
            made->lines.back() += " ";
        } else {
            const char* lineBreak = choice == SYMBOL_COUNT + 2 ? "\n" : choice == SYMBOL_COUNT + 3 ? "\r\n" : "\r";
            if (lineBreak[0] == '\n' && !chars.empty() && chars.back().codePoint == '\r')
                continue; // "\r" then "\n" would be one line break
            put(lineBreak);
            made->lines.push_back("");
            made->tokens.push_back({});
        }
    }
    return chars;
}

// The names of what was left out, as the filter gives them.
std::vector<std::string> LeftOut(const PasteText& text)
{
    std::vector<std::string> names;
    for (const std::string& name : text.leftOut)
        names.push_back(name);
    return names;
}

std::string CodePointName(uint32_t c)
{
    char name[16];
    snprintf(name, sizeof name, "U+%04X", (unsigned)c);
    return name;
}

PasteText Filter(const std::vector<ClipboardChar>& chars, size_t from, size_t count)
{
    PasteText text;
    // A copy of exactly the characters given, so that a read past them is caught.
    ClipboardChar* entries = count == 0 ? nullptr : new ClipboardChar[count];
    for (size_t i = 0; i < count; i++)
        entries[i] = chars[from + i];
    FilterPasteText(entries, (int)count, &text);
    delete[] entries;
    return text;
}

// The filter's text against its characters one by one.
void CheckFilter(const std::vector<ClipboardChar>& chars, const PasteText& whole, bool real)
{
    std::string lines;
    std::vector<std::string> names;
    std::set<std::string> named;
    for (size_t i = 0; i < chars.size(); i++) {
        const ClipboardChar& c = chars[i];
        if (c.codePoint == '\r' || c.codePoint == '\n') {
            lines += '\n';
            if (c.codePoint == '\r' && i + 1 < chars.size() && chars[i + 1].codePoint == '\n')
                i++;
            continue;
        }
        PasteText one = Filter(chars, i, 1);
        std::vector<std::string> oneNames = LeftOut(one);
        std::string own(c.bytes, (size_t)(c.length == 1 || c.length == 2 ? c.length : 0));
        if (one.lines.empty()) {
            Check(oneNames.size() == 1, "a character taken by nothing is not named once");
            if (real && c.length > 0 && c.codePoint >= 0x20 && c.codePoint != 0x7F)
                Check(oneNames[0] == own, "a character left out is not named by its bytes", oneNames[0]);
            else if (real)
                Check(oneNames[0] == CodePointName(c.codePoint), "a character left out is not named as U+XXXX",
                      oneNames[0]);
            Check(!real || !IsLanguageCharacter(own), "one of the language's characters was left out", own);
            if (named.insert(oneNames[0]).second)
                names.push_back(oneNames[0]);
        } else {
            Check(oneNames.empty(), "a character taken is also named as left out");
            Check(IsLanguageCharacter(one.lines), "a character became what is not the language's", one.lines);
            Check(!real || !IsLanguageCharacter(own) || one.lines == own,
                  "one of the language's characters became another", own);
            lines += one.lines;
        }
    }
    Check(whole.lines == lines, "the text differs from its characters' one by one", whole.lines);
    std::vector<std::string> wholeNames = LeftOut(whole);
    Check(std::set<std::string>(wholeNames.begin(), wholeNames.end()).size() == wholeNames.size(),
          "a character is named twice as left out");
    if constexpr (std::is_same_v<decltype(PasteText::leftOut), std::vector<std::string>>)
        Check(wholeNames == names, "the characters left out are not those one by one, in order");
    else
        Check(std::set<std::string>(wholeNames.begin(), wholeNames.end()) == named,
              "the characters left out are not those one by one");
    std::vector<std::string> characters;
    std::string withoutBreaks;
    for (char b : whole.lines)
        if (b != '\n')
            withoutBreaks += b;
    Check(SplitCharacters(withoutBreaks, &characters), "the text holds what is not the language's", whole.lines);
}

// The document as the user sees it: the entries, with the live current line.
std::vector<std::string> Document()
{
    std::vector<std::string> lines;
    for (int i = 0; i < FormulaLines.count; i++)
        lines.push_back(i == CaretRow ? CurrentLine : FormulaLines.lines[i]);
    return lines;
}

// The longest start of text (the language's characters) that fits in room bytes.
size_t Fits(const std::string& text, size_t room)
{
    std::vector<std::string> characters;
    Check(SplitCharacters(text, &characters), "a line to paste holds what is not the language's", text);
    size_t fit = 0;
    for (const std::string& c : characters) {
        if (fit + c.size() > room)
            break;
        fit += c.size();
    }
    return fit;
}

const char* const FILLER[] = {"x", "\xBF\xF8" /* 원 */, " ", "\xA2\xA3" /* ∀ */, "(", "\xBB\xE7" /* 사 */};

// Text of the language's characters, of at most length bytes and at least
// length - 1.
std::string Filler(size_t length, unsigned seed)
{
    std::string text;
    for (unsigned k = seed; text.size() < length; k = k * 1103515245u + 12345u) {
        const char* c = FILLER[(k >> 16) % (sizeof FILLER / sizeof *FILLER)];
        if (text.size() + strlen(c) > length)
            c = "x";
        text += c;
    }
    return text;
}

// A document of `count` lines with the caret on `row` at `column` (which
// may lie past the end of the line).
void SetDocument(const std::vector<std::string>& lines, int row, int column)
{
    SetUpFormulaLines();
    ClearEditor();
    for (size_t i = 0; i < lines.size(); i++)
        Check(ReplaceFormulaLine((int)i, lines[i].data(), (int)lines[i].size()) == 1, "no memory for a line");
    FormulaLines.count = (int)lines.size();
    CaretRow = row;
    strcpy(CurrentLine, lines[(size_t)row].c_str());
    CaretColumn = column;
    DocumentModified = 0;
}

// PasteLines against the rules, on the document the header bytes give.
void CheckPaste(const std::string& text, const uint8_t* header)
{
    int count = 1 + (header[0] >> 2) % 56;
    if (count > MAX_FORMULA_LINES)
        count = MAX_FORMULA_LINES; // full documents more often
    int row = header[4] % count;
    std::vector<std::string> before;
    for (int i = 0; i < count; i++)
        before.push_back(Filler((size_t)(i * 7 % 23), (unsigned)i));
    size_t length = (size_t)(header[1] << 8 | header[2]) % (MAX_LINE_TEXT + 1);
    before[(size_t)row] = Filler(length, header[5]);
    length = before[(size_t)row].size();
    // The caret on a character's start, now and then past the end.
    std::vector<std::string> characters;
    SplitCharacters(before[(size_t)row], &characters);
    size_t column = 0;
    for (size_t i = 0; i < characters.size() * header[3] / 255 && i < characters.size(); i++)
        column += characters[i].size();
    int caret = header[3] == 255 ? (int)length + 3 : (int)column;
    SetDocument(before, row, caret);

    // What the rules give.
    std::vector<std::string> pieces(1);
    for (char b : text) {
        if (b == '\n')
            pieces.emplace_back();
        else
            pieces.back() += b;
    }
    std::vector<std::string> expected = before;
    std::string& current = expected[(size_t)row];
    size_t fit = Fits(pieces[0], MAX_LINE_TEXT - current.size());
    int shortened = fit < pieces[0].size();
    current.insert(column, pieces[0], 0, fit);
    int expectRow = row, expectColumn = (int)(column + fit), dropped = 0;
    for (size_t i = 1; i < pieces.size(); i++) {
        if (expected.size() >= (size_t)MAX_FORMULA_LINES) {
            dropped = (int)(pieces.size() - i);
            break;
        }
        fit = Fits(pieces[i], MAX_LINE_TEXT);
        shortened |= fit < pieces[i].size();
        expected.insert(expected.begin() + ++expectRow, pieces[i].substr(0, fit));
        expectColumn = (int)fit;
    }

    int gotShortened = -1, gotDropped = -1;
    PasteLines(text.data(), (int)text.size(), &gotShortened, &gotDropped);
    std::vector<std::string> after = Document();
    Check(after.size() == expected.size(), "the paste made another number of lines");
    for (size_t i = 0; i < after.size(); i++)
        Check(after[i] == expected[i], "a line after the paste is not what the rules give", after[i]);
    Check(CaretRow == expectRow && CaretColumn == expectColumn, "the caret is not after the last text put in");
    Check(gotShortened == shortened, "*shortened does not say whether a line was cut");
    Check(gotDropped == dropped, "*dropped does not count the lines left out");
    Check(DocumentModified == (expected != before), "the document counts as modified without a change, or not after one");

    Check(StoreCurrentLine() == 1, "no memory to store the current line");
    Check(FormulaLines.count >= 1 && FormulaLines.count <= MAX_FORMULA_LINES, "more than 50 lines");
    for (int i = 0; i < MAX_FORMULA_LINES; i++) {
        size_t n = strlen(FormulaLines.lines[i]);
        Check(n <= (size_t)MAX_LINE_TEXT, "a line longer than 511 bytes", FormulaLines.lines[i]);
        Check(i < FormulaLines.count || n == 0, "an entry past the count is not empty");
        Check(SplitCharacters(FormulaLines.lines[i], &characters), "a line holds what is not the language's",
              FormulaLines.lines[i]);
    }
}

int LexReports = 0;
void CountReport(int, const char*) { LexReports++; }

// Each line of symbols came in whole and lexes to its symbols.
void CheckSymbolLines(const PasteText& text, const SymbolLines& made)
{
    std::string wanted;
    for (size_t i = 0; i < made.lines.size(); i++)
        wanted += (i > 0 ? "\n" : "") + made.lines[i];
    Check(text.lines == wanted, "lines of symbols did not come in as they are", text.lines);
    Check(LeftOut(text).empty(), "something of lines of symbols was left out");
    SetReportSink(CountReport);
    Fuzz.sink = CountReport;
    for (size_t i = 0; i < made.lines.size(); i++) {
        if (made.tokens[i].size() > (size_t)MAX_TOKENS)
            continue;
        TokenList list;
        LexReports = 0;
        int n = Lex(Fuzz, made.lines[i].c_str(), &list);
        Check(n == (int)made.tokens[i].size() && LexReports == 0, "a pasted line does not lex to its symbols",
              made.lines[i]);
        for (int t = 0; t < n; t++)
            Check(list.tokens[t] == made.tokens[i][(size_t)t], "a pasted line lexes to other symbols",
                  made.lines[i]);
    }
    SetReportSink(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < HEADER_BYTES)
        return 0;
    const uint8_t* clipboard = data + HEADER_BYTES;
    size_t bytes = size - HEADER_BYTES;
    int mode = data[0] & 3;
    SymbolLines made;
    std::vector<ClipboardChar> chars = mode == 0   ? FromUtf8(clipboard, bytes)
                                       : mode == 1 ? FromCodePoints(clipboard, bytes)
                                       : mode == 2 ? FromSymbols(clipboard, bytes, &made)
                                                   : RawEntries(clipboard, bytes);
    if (chars.size() > (size_t)MOST_CHARACTERS)
        chars.resize((size_t)MOST_CHARACTERS);
    PasteText text = Filter(chars, 0, chars.size());
    CheckFilter(chars, text, mode != 3);
    if (mode == 2)
        CheckSymbolLines(text, made);
    CheckPaste(text.lines, data);
    return 0;
}

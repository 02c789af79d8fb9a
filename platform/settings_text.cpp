// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's text (see settings_text.h): one pass over the lines
// finds the last entry of a key in the general section, which reading takes
// and writing replaces.
#include "platform/settings_text.h"

#include <climits>
#include <cstring>

namespace {

constexpr int MAX_KEY_LENGTH = 64;

// A blank around keys, values and section names: space, tab and the CR of a
// CR LF line end (and VT, FF).
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The bytes [begin, end) of the text, less the blanks at either end.
struct Span {
    size_t begin, end;
};
Span Trimmed(const char* text, Span s)
{
    while (s.begin < s.end && IsBlank(text[s.begin]))
        s.begin++;
    while (s.end > s.begin && IsBlank(text[s.end - 1]))
        s.end--;
    return s;
}

bool SpanIs(const char* text, Span s, const char* word)
{
    size_t n = std::strlen(word);
    return s.end - s.begin == n && std::memcmp(text + s.begin, word, n) == 0;
}

// "General" in any case.
bool SpanIsGeneral(const char* text, Span s)
{
    const char* general = "general";
    if (s.end - s.begin != 7)
        return false;
    for (size_t i = 0; i < 7; i++) {
        char c = text[s.begin + i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != general[i])
            return false;
    }
    return true;
}

// One line of the text and what it is.
enum LineKind { LINE_OTHER, LINE_SECTION, LINE_ENTRY };
struct Line {
    size_t begin;   // its first byte
    size_t end;     // its LF, or the text's end when it has none
    size_t next;    // the first byte of the next line
    LineKind kind;
    int general;    // LINE_SECTION: 1 for a header of the general section
    Span key;       // LINE_ENTRY: the key and the value, trimmed
    Span value;
};

// The line that starts at `at` (< length).
Line LineAt(const char* text, size_t length, size_t at)
{
    Line line{at, at, at, LINE_OTHER, 0, {0, 0}, {0, 0}};
    const void* lf = std::memchr(text + at, '\n', length - at);
    line.end = lf ? (size_t)((const char*)lf - text) : length;
    line.next = lf ? line.end + 1 : length;
    Span whole = Trimmed(text, Span{line.begin, line.end});
    if (whole.begin == whole.end || text[whole.begin] == ';' || text[whole.begin] == '#')
        return line;
    if (text[whole.begin] == '[') {
        // [name]: the name runs to the first ']' (or the line's end).
        const void* close = std::memchr(text + whole.begin + 1, ']', whole.end - whole.begin - 1);
        size_t nameEnd = close ? (size_t)((const char*)close - text) : whole.end;
        Span name = Trimmed(text, Span{whole.begin + 1, nameEnd});
        line.kind = LINE_SECTION;
        line.general = name.begin == name.end || SpanIsGeneral(text, name);
        return line;
    }
    const void* equals = std::memchr(text + whole.begin, '=', whole.end - whole.begin);
    if (!equals)
        return line;
    size_t at_equals = (size_t)((const char*)equals - text);
    line.kind = LINE_ENTRY;
    line.key = Trimmed(text, Span{whole.begin, at_equals});
    line.value = Trimmed(text, Span{at_equals + 1, whole.end});
    return line;
}

// What one pass over the text finds for a key.
struct Found {
    int entry;         // 1 when the general section has an entry of the key
    Line last;         // its last entry
    int header;        // 1 when the text has a [General] header
    Line firstHeader;  // the first of them
};

Found FindKey(const char* text, size_t length, const char* key)
{
    Found found{};
    int inGeneral = 1; // the lines before any header are the general section's
    for (size_t at = 0; at < length;) {
        Line line = LineAt(text, length, at);
        if (line.kind == LINE_SECTION) {
            inGeneral = line.general;
            if (line.general && !found.header) {
                found.header = 1;
                found.firstHeader = line;
            }
        } else if (line.kind == LINE_ENTRY && inGeneral && SpanIs(text, line.key, key)) {
            found.entry = 1;
            found.last = line;
        }
        at = line.next;
    }
    return found;
}

// A whole number within int: an optional sign and 1 to 10 digits, the
// whole optionally in double quotes. 0 when the value is none.
int ParseNumber(const char* text, Span s, int* value)
{
    if (s.end - s.begin >= 2 && text[s.begin] == '"' && text[s.end - 1] == '"')
        s = Trimmed(text, Span{s.begin + 1, s.end - 1});
    int negative = 0;
    if (s.begin < s.end && (text[s.begin] == '+' || text[s.begin] == '-'))
        negative = text[s.begin++] == '-';
    if (s.begin == s.end || s.end - s.begin > 10)
        return 0;
    long long n = 0;
    for (size_t i = s.begin; i < s.end; i++) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        n = n * 10 + (text[i] - '0');
    }
    if (negative)
        n = -n;
    if (n < INT_MIN || n > INT_MAX)
        return 0;
    *value = (int)n;
    return 1;
}

} // namespace

int IsSettingKey(const char* key)
{
    if (!key)
        return 0;
    int n = 0;
    for (; key[n] != 0; n++) {
        char c = key[n];
        if (n == MAX_KEY_LENGTH ||
            !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return 0;
    }
    return n > 0;
}

int FindSetting(const char* text, size_t length, const char* key, int* value)
{
    if (!IsSettingKey(key) || (!text && length > 0))
        return 0;
    Found found = FindKey(text, length, key);
    return found.entry && ParseNumber(text, found.last.value, value);
}

std::string WithSetting(const char* text, size_t length, const char* key, int value)
{
    if (!text)
        length = 0;
    std::string old(text ? text : "", length);
    if (!IsSettingKey(key))
        return old;
    std::string entry = std::string(key) + "=" + std::to_string(value);
    Found found = FindKey(old.data(), length, key);
    if (found.entry) {
        const Line& line = found.last;
        if (line.end > line.begin && old[line.end - 1] == '\r')
            entry += '\r';
        return old.substr(0, line.begin) + entry + old.substr(line.end);
    }
    if (found.header) {
        const Line& header = found.firstHeader;
        std::string after = header.next == header.end ? "\n" : ""; // the header ends the text
        return old.substr(0, header.next) + after + entry + "\n" + old.substr(header.next);
    }
    return "[General]\n" + entry + "\n" + (length > 0 ? "\n" : "") + old;
}

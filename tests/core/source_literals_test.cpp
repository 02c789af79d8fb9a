// SPDX-License-Identifier: GPL-3.0-or-later
// Every code-page-949 literal of the sources against the comment that reads
// it out. The program's texts are written as escaped bytes ("\xBF\xF8") with
// the text they stand for in a comment ( /* 원 */ ); a wrong byte or a
// comment that drifted from its bytes is invisible to a reader, so this test
// reads every source file of the project, decodes each such literal through
// the C library's iconv (code page 949 to UTF-8) and compares it with its
// comment.
//
// Three forms are read:
//  - a literal, or a run of adjacent literals, followed directly by a block
//    comment: the comment is the text of the bytes, white space at either
//    end aside, its \n, \t, \" and \\ written as the literal writes them;
//    or it spells the same Korean words and signs (the runs of non-ASCII
//    characters) in the same order and leaves out or glosses the ASCII
//    around them (a menu's " (&F)\tAlt+X", a format's %d);
//  - a table row, a line of one literal group among other fields, ending in
//    a block comment: the text's Korean words and signs appear in the
//    comment ({SC_PREDICATE, "\xBF\xF8", 1}, /* 23 원 circle */);
//  - a suite's row, its readable form alone on the line above or below.
// In the program's own folders every code page 949 literal has its comment.
// In platform/ (the toolkit's strings) and in the tests a literal may be
// UTF-8 instead; bytes that are text in neither are a test's deliberately
// broken input, and a comment in ASCII alone describes rather than reads.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cp949.h"

namespace {

// The folders of the program itself, whose texts are code page 949.
const char* const PRODUCT_FOLDERS[] = {"text", "core", "document", "worlds", "platform", "resources", "panels",
                                       "shell", "tools"};
const char* const FOLDERS[] = {"text", "core", "document", "worlds", "platform", "resources", "panels",
                               "shell", "tools", "tests", "bench", "fuzz", "packaging"};

bool HasSourceSuffix(const std::string& name)
{
    for (const char* suffix : {".h", ".cpp", ".inc"}) {
        size_t n = strlen(suffix);
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
            return true;
    }
    return false;
}

void ListSources(const std::string& folder, std::vector<std::string>* files)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            ListSources(path, files);
        else if (HasSourceSuffix(name))
            files->push_back(path);
    }
    closedir(dir);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a literal's body (between its quotes), its escapes decoded.
std::string DecodeEscapes(const std::string& body)
{
    std::string out;
    for (size_t i = 0; i < body.size(); i++) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        char c = body[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case 'x': {
            int value = 0, digits = 0;
            while (i + 1 < body.size() && HexDigit(body[i + 1]) >= 0) {
                value = value * 16 + HexDigit(body[++i]);
                digits++;
            }
            out += digits ? (char)value : 'x';
            break;
        }
        default: out += c; break; // \" \\ \'
        }
    }
    return out;
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\n\r");
    if (begin == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\n\r");
    return text.substr(begin, end - begin + 1);
}

// One literal group: the bytes of its adjacent literals, where it starts and
// what follows it on its last line.
struct LiteralGroup {
    std::string bytes;
    bool escapedHigh;        // some \x escape of a byte 0x80..0xFF
    int line;                // of its first literal
    std::string after;       // the source after the group, up to its line's end
    std::string before;      // the source of the line before the group
    std::string lineAbove;   // the whole line above the group's first line
    std::string lineBelow;   // the whole line below the group's last line
};

// Skips white space (not line ends when stopAtLine) from i.
size_t SkipBlanks(const std::string& s, size_t i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        i++;
    return i;
}

// The literal groups of a source file, comments and character constants skipped.
std::vector<LiteralGroup> LiteralGroups(const std::string& s)
{
    std::vector<LiteralGroup> groups;
    int line = 1;
    size_t i = 0;
    auto countLines = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; k++)
            if (s[k] == '\n')
                line++;
    };
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) {
            size_t end = s.find('\n', i);
            i = end == std::string::npos ? s.size() : end;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            size_t end = s.find("*/", i + 2);
            end = end == std::string::npos ? s.size() : end + 2;
            countLines(i, end);
            i = end;
            continue;
        }
        if (s[i] == '\'') {
            size_t k = i + 1;
            while (k < s.size() && s[k] != '\'' && s[k] != '\n')
                k += s[k] == '\\' ? 2 : 1;
            i = k + 1;
            continue;
        }
        if (s[i] == '\n') {
            line++;
            i++;
            continue;
        }
        if (s[i] != '"' || (i > 0 && s[i - 1] == 'R')) { // raw strings hold no escapes
            if (s[i] == '"') {
                size_t end = s.find(")\"", i);
                end = end == std::string::npos ? s.size() : end + 2;
                countLines(i, end);
                i = end;
                continue;
            }
            i++;
            continue;
        }
        LiteralGroup group{"", false, line, "", "", "", ""};
        size_t lineStart = s.rfind('\n', i);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        group.before = s.substr(lineStart, i - lineStart);
        if (lineStart > 0) {
            size_t aboveStart = s.rfind('\n', lineStart - 2);
            aboveStart = aboveStart == std::string::npos || lineStart < 2 ? 0 : aboveStart + 1;
            group.lineAbove = s.substr(aboveStart, lineStart - 1 - aboveStart);
        }
        size_t end = i;
        while (end < s.size() && s[end] == '"') {
            size_t k = end + 1;
            std::string body;
            while (k < s.size() && s[k] != '"' && s[k] != '\n') {
                if (s[k] == '\\' && k + 1 < s.size()) {
                    if (s[k + 1] == 'x' && k + 3 < s.size() && HexDigit(s[k + 2]) >= 8)
                        group.escapedHigh = true;
                    body += s.substr(k, 2);
                    k += 2;
                    continue;
                }
                body += s[k++];
            }
            group.bytes += DecodeEscapes(body);
            size_t next = SkipBlanks(s, k + 1);
            countLines(end, next);
            end = next;
            if (next >= s.size() || s[next] != '"')
                break;
        }
        size_t lineEnd = s.find('\n', end);
        lineEnd = lineEnd == std::string::npos ? s.size() : lineEnd;
        group.after = end <= lineEnd ? s.substr(end, lineEnd - end) : "";
        if (lineEnd < s.size()) {
            size_t belowEnd = s.find('\n', lineEnd + 1);
            belowEnd = belowEnd == std::string::npos ? s.size() : belowEnd;
            group.lineBelow = s.substr(lineEnd + 1, belowEnd - lineEnd - 1);
        }
        groups.push_back(group);
        i = end;
        // SkipBlanks counted the lines up to end already.
    }
    return groups;
}

// The text of a comment written as the literal's reading: its escapes read
// as the literal's are.
std::string CommentText(const std::string& comment)
{
    return Trim(DecodeEscapes(comment));
}

// The maximal runs of non-ASCII characters of a UTF-8 text, in order: the
// Korean words and the signs, what the bytes of code page 949 spell.
std::vector<std::string> NonAsciiRuns(const std::string& text)
{
    std::vector<std::string> runs;
    std::string run;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            run += (char)c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty())
        runs.push_back(run);
    return runs;
}

// Whether `comment` reads out `text`: the same (white space at the ends
// aside), or the same non-ASCII runs in the same order, the comment leaving
// out or glossing the ASCII around them (a menu's " (&F)\tAlt+X", a format's
// %d).
bool CommentReads(const std::string& comment, const std::string& text)
{
    std::string want = CommentText(comment);
    if (want == Trim(text))
        return true;
    std::vector<std::string> runs = NonAsciiRuns(text);
    return !runs.empty() && NonAsciiRuns(want) == runs;
}

// Whether a table row's comment names `text`: its non-ASCII runs appear,
// one after another, among the comment's (/* 23 원 circle */).
bool CommentNames(const std::string& comment, const std::string& text)
{
    if (CommentReads(comment, text))
        return true;
    std::vector<std::string> runs = NonAsciiRuns(text), words = NonAsciiRuns(CommentText(comment));
    if (runs.empty())
        return false;
    for (size_t start = 0; start + runs.size() <= words.size(); start++)
        if (std::equal(runs.begin(), runs.end(), words.begin() + (long)start))
            return true;
    return false;
}

TEST(SourceLiterals, EveryEscapedKoreanLiteralReadsAsItsComment)
{
    std::vector<std::string> files;
    for (const char* folder : FOLDERS)
        ListSources(std::string(QUILLO_SOURCE_DIR) + "/" + folder, &files);
    ASSERT_GT(files.size(), 100u) << "the sources were not found under " << QUILLO_SOURCE_DIR;

    int checked = 0, rows = 0, uncommented = 0;
    for (const std::string& file : files) {
        std::string source = ReadAll(file);
        std::string shortName = file.substr(strlen(QUILLO_SOURCE_DIR) + 1);
        for (const LiteralGroup& group : LiteralGroups(source)) {
            if (!group.escapedHigh)
                continue;
            std::string where = shortName + ":" + std::to_string(group.line);
            std::string after = group.after;
            size_t open = after.find("/*");
            size_t close = open == std::string::npos ? std::string::npos : after.find("*/", open);
            std::vector<std::string> comments; // what may read it out
            bool adjacent = false, row = false;
            if (close != std::string::npos) {
                comments.push_back(after.substr(open + 2, close - open - 2));
                adjacent = Trim(after.substr(0, open)).empty();
                row = !adjacent && Trim(after.substr(close + 2)).empty() && after.find('"') == std::string::npos;
            } else {
                // A suite's row, its readable form alone on the line above
                // or below it (a file keeps one way; either may read it).
                for (const std::string& next : {group.lineAbove, group.lineBelow}) {
                    std::string line = Trim(next);
                    if (line.size() > 4 && line.compare(0, 2, "/*") == 0 && line.find("*/") == line.size() - 2 &&
                        !NonAsciiRuns(line).empty())
                        comments.push_back(line.substr(2, line.size() - 4));
                }
                adjacent = !comments.empty();
            }
            if (!adjacent && !row) {
                // The program's own code page 949 texts each have their
                // comment; the tests' byte strings may go without.
                bool product = false;
                for (const char* folder : PRODUCT_FOLDERS)
                    product = product || shortName.rfind(std::string(folder) + "/", 0) == 0;
                if (product) {
                    bool cp949 = true;
                    try {
                        ConvertText(group.bytes, "UTF-8", "CP949");
                    } catch (const std::exception&) {
                        cp949 = false; // other bytes (a UTF-8 byte-order mark): no text of the program
                    }
                    uncommented += cp949;
                    EXPECT_FALSE(cp949) << where << ": \"" << Utf8(group.bytes)
                                        << "\" has no comment that reads it out";
                }
                continue;
            }
            std::string comment = comments[0];
            if (NonAsciiRuns(CommentText(comment)).empty())
                continue; // a comment in ASCII alone describes the bytes ("an emoji") rather than reads them
            // The program's text is code page 949; the toolkit's and the
            // system's (in platform/ and the tests) may be UTF-8.
            bool mayBeUtf8 = shortName.rfind("platform/", 0) == 0 || shortName.rfind("tests/", 0) == 0 ||
                             shortName.rfind("fuzz/", 0) == 0;
            bool read = false, decoded = false;
            std::string shown;
            for (const char* code : {"CP949", "UTF-8"}) {
                if (std::string(code) == "UTF-8" && !mayBeUtf8)
                    break;
                std::string text;
                try {
                    text = ConvertText(group.bytes, "UTF-8", code);
                } catch (const std::exception&) {
                    continue;
                }
                decoded = true;
                if (shown.empty())
                    shown = text;
                for (const std::string& c : comments)
                    read = read || (adjacent ? CommentReads(c, text) : CommentNames(c, text));
                if (read)
                    break;
            }
            if (!decoded && shortName.rfind("tests/", 0) == 0)
                continue; // a test's deliberately broken bytes, described rather than read
            (adjacent ? checked : rows)++;
            EXPECT_TRUE(decoded) << where << ": the bytes are no code page 949 text (comment: " << Trim(comment) << ")";
            if (decoded) {
                EXPECT_TRUE(read) << where << ": the bytes read \"" << shown << "\", the comment says \""
                                  << Trim(comment) << "\"";
            }
        }
    }
    // The program's own texts alone are some hundreds; a scanner that lost
    // its way finds none.
    EXPECT_GT(checked, 200);
    EXPECT_GT(rows, 20);
    std::printf("%d literals read against their comments, %d table rows, %d of the program without one\n", checked,
                rows, uncommented);
}

// The scanner itself on a small source: both forms found and read, a wrong
// byte caught.
TEST(SourceLiterals, TheScannerReadsBothFormsAndCatchesAWrongByte)
{
    const std::string source =
        "const char A[] = \"\\xBF\\xF8 (&C)\" /* \xEC\x9B\x90 */;\n"
        "  {1, \"\\xC5\\xA9\\xB4\\xD9\", 2},  /* 26 \xED\x81\xAC\xEB\x8B\xA4 large */\n"
        "const char B[] = \"\\xB4\\xD9\\xC0\\xBD \"\n"
        "    \"\\xC6\\xC4\\xC0\\xCF\\n%s\"; /* \xEB\x8B\xA4\xEC\x9D\x8C \xED\x8C\x8C\xEC\x9D\xBC\\n%s */\n"
        "// \"\\xBF\\xF9\" /* \xEC\x9B\x90 */ in a comment is no literal\n";
    std::vector<LiteralGroup> groups = LiteralGroups(source);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].line, 1);
    EXPECT_EQ(Utf8(groups[0].bytes), "\xEC\x9B\x90 (&C)");
    EXPECT_TRUE(CommentReads(" \xEC\x9B\x90 ", Utf8(groups[0].bytes)));
    EXPECT_EQ(groups[1].line, 2);
    EXPECT_TRUE(CommentNames(" 26 \xED\x81\xAC\xEB\x8B\xA4 large ", Utf8(groups[1].bytes)));
    EXPECT_EQ(groups[2].line, 3);
    EXPECT_TRUE(CommentReads(" \xEB\x8B\xA4\xEC\x9D\x8C \xED\x8C\x8C\xEC\x9D\xBC\\n%s ", Utf8(groups[2].bytes)));
    // 웬 (\xBF\xF9) for 원, and a Korean tail the comment leaves out.
    EXPECT_FALSE(CommentReads(" \xEC\x9B\x90 ", Utf8("\xBF\xF9")));
    EXPECT_FALSE(CommentReads(" \xEC\x9B\x90 ", Utf8("\xBF\xF8\xBF\xF8")));
    EXPECT_FALSE(CommentNames(" 23 \xEC\x9B\x90\xED\x98\x95 circle ", Utf8("\xBF\xF8")));
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The grading's file names and its folder walk, from any bytes.
//
// The input is cut at each '/' (a byte no file name holds) into up to eight
// names. Each name, with its bytes as they come:
//   - NameForReport must give valid UTF-8 without control characters, from
//     which the name comes back whole (two names never look the same);
//   - ReadWorldFileName must take it only when it is NAME-N.sem or
//     NAME-N (K).sem as the worlds are named.
// Then the names become a class folder: by the name's first byte, a student's
// document, a link to another student's file of the folder, or a link to a
// document outside the folder; `--all-true --csv` grades the folder. The
// report must hold one block per student graded, all on lines of their own,
// never the line of the document outside, and be valid UTF-8, as must the
// table, one row per student. Anything else aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/grade.h"
#include "tools/quillo_check.h"

static void Check(int condition, const char* what, const std::string& about)
{
    if (!condition) {
        fprintf(stderr, "fuzz_grade_names: %s\n", what);
        for (unsigned char c : about)
            fprintf(stderr, "%02x ", c);
        fprintf(stderr, "\n");
        abort();
    }
}

// Valid UTF-8 by the C library's converter, not by the code under test.
static int IsUtf8(const std::string& text)
{
    static iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> out(text.size() * 4 + 4);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char* to = out.data();
    return iconv(cd, &in, &inLeft, &to, &outLeft) != (size_t)-1 && inLeft == 0;
}

static int Hex(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The name back from NameForReport's escapes; "\x01" (never a shown
// name's own) when the text holds an escape it does not make.
static std::string Unescape(const std::string& shown)
{
    std::string name;
    for (size_t i = 0; i < shown.size(); i++) {
        if (shown[i] != '\\') {
            name += shown[i];
            continue;
        }
        if (i + 1 >= shown.size())
            return "\x01";
        char kind = shown[++i];
        if (kind == '\\' || kind == 'n' || kind == 'r' || kind == 't') {
            name += kind == '\\' ? '\\' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : '\t';
        } else if (kind == 'x' && i + 2 < shown.size() && Hex(shown[i + 1]) >= 0 && Hex(shown[i + 2]) >= 0) {
            name += (char)(Hex(shown[i + 1]) * 16 + Hex(shown[i + 2]));
            i += 2;
        } else if (kind == 'u' && i + 4 < shown.size()) {
            unsigned code = 0;
            for (int k = 1; k <= 4; k++) {
                if (Hex(shown[i + k]) < 0)
                    return "\x01";
                code = code * 16 + (unsigned)Hex(shown[i + k]);
            }
            i += 4;
            if (code < 0x800) {
                name += (char)(0xC0 | (code >> 6));
                name += (char)(0x80 | (code & 0x3F));
            } else {
                name += (char)(0xE0 | (code >> 12));
                name += (char)(0x80 | ((code >> 6) & 0x3F));
                name += (char)(0x80 | (code & 0x3F));
            }
        } else {
            return "\x01";
        }
    }
    return name;
}

static void CheckShownName(const std::string& name)
{
    std::string shown = NameForReport(name);
    Check(IsUtf8(shown), "a shown name is no valid UTF-8", name);
    for (size_t i = 0; i < shown.size(); i++) {
        unsigned char c = (unsigned char)shown[i];
        Check(c >= 0x20 && c != 0x7F, "a shown name holds a control byte", name);
        Check(!(c == 0xC2 && i + 1 < shown.size() && (unsigned char)shown[i + 1] <= 0x9F),
              "a shown name holds a C1 control", name);
        Check(shown.compare(i, 3, "\xE2\x80\xA8") != 0 && shown.compare(i, 3, "\xE2\x80\xA9") != 0,
              "a shown name holds a line separator", name);
    }
    Check(Unescape(shown) == name, "a shown name does not give the name back", name);
}

static void CheckWorldName(const std::string& name)
{
    std::string stem;
    int line = 0;
    if (!ReadWorldFileName(name, &stem, &line))
        return;
    Check(line >= 1 && line <= 9999, "a world's line out of range", name);
    std::string first = stem + "-" + std::to_string(line);
    std::string rest = name.substr(std::min(name.size(), first.size()));
    int form = name.compare(0, first.size(), first) == 0 && (strcasecmp(rest.c_str(), ".sem") == 0 ||
                                                           (rest.size() >= 8 && rest.compare(0, 2, " (") == 0));
    Check(form, "a world's name is not NAME-N.sem or NAME-N (K).sem", name);
}

static std::string Folder; // the fuzzer's own, made once

static void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
}

static void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file != nullptr) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

// A document of one line (cp949) in an empty world.
static std::string Document(const char* line)
{
    std::string bytes = std::string("** Editing this file is not recommended. **\r\n") + line + "\r\n**\r\n";
    for (int i = 0; i < 64; i++)
        bytes += "  0  0\r\n";
    return bytes;
}

static size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

static std::string ReadFile(const std::string& path)
{
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Folder.empty()) {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        Folder = std::string(base) + "/fuzz_grade_names-" + std::to_string(getpid());
        mkdir(Folder.c_str(), 0700);
        atexit(RemoveFolder);
        // The document outside the folder: 원(a) in an empty world, a line
        // that --all-true reports wrong ("1행 틀림: 원(a)") if it is graded.
        WriteFile(Folder + "/outside.sem", Document("\xBF\xF8(a)"));
    }
    std::vector<std::string> names;
    std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= input.size() && names.size() < 8;) {
        size_t end = input.find('/', start);
        if (end == std::string::npos)
            end = input.size();
        names.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& name : names) {
        CheckShownName(name);
        CheckWorldName(name);
    }

    // The class: each name that a folder may hold, as a .sem file.
    std::string klass = Folder + "/class";
    std::error_code ignored;
    std::filesystem::remove_all(klass, ignored);
    mkdir(klass.c_str(), 0700);
    std::vector<std::string> files;
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.' || name.find('\0') != std::string::npos || name.size() > 200)
            continue;
        std::string file = klass + "/" + name + ".sem";
        unsigned kind = (unsigned char)name[0] % 4;
        if (kind == 2 && !files.empty())
            symlink(files[0].substr(klass.size() + 1).c_str(), file.c_str());
        else if (kind == 3)
            symlink((Folder + "/outside.sem").c_str(), file.c_str());
        else
            WriteFile(file, Document("\xA2\xA3x \xBF\xF8(x)")); // ∀x 원(x), true in an empty world
        struct stat status;
        if (lstat(file.c_str(), &status) == 0)
            files.push_back(file);
    }
    if (files.empty())
        return 0;
    std::string csv = Folder + "/class.csv";
    std::vector<std::string> arguments = {"quillo-check", "--all-true", "--csv", csv, "--force", klass};
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    FILE* out = tmpfile();
    FILE* err = fopen("/dev/null", "w");
    if (out == nullptr || err == nullptr)
        abort();
    RunCheckCommand((int)arguments.size(), argv.data(), out, err);
    fclose(err);
    std::string report;
    rewind(out);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, out)) > 0)
        report.append(buffer, n);
    fclose(out);

    Check(IsUtf8(report), "the report is no valid UTF-8", report);
    size_t summary = report.rfind("\n반 요약: 학생 ");
    Check(summary != std::string::npos, "the report has no summary", report);
    int students = atoi(report.c_str() + summary + strlen("\n반 요약: 학생 "));
    size_t blocks = Count(report.substr(0, summary), "\n  맞음 ") + Count(report.substr(0, summary), "\n  읽을 수 없음");
    Check((int)blocks == students, "the report's blocks are not its students", report);
    // A name is on one line: a line that begins so is the document's.
    Check(report.find("\n  1행 틀림: 원(a)") == std::string::npos, "a link out of the folder was graded", report);
    std::string table = ReadFile(csv);
    Check(table.compare(0, 3, "\xEF\xBB\xBF") == 0 && IsUtf8(table), "the table is no valid UTF-8", table);
    Check((int)Count(table, "\r\n") == students + 1, "the table's rows are not its students", table);
    return 0;
}

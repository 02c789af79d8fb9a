// SPDX-License-Identifier: GPL-3.0-or-later
// The class that the checking and grading benches work on: lines a class
// writes, the world every document holds, and the documents written into a
// temporary folder before the timing starts.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Lines a class writes: sentences true and false, open and ill-formed lines,
// nested quantifiers, and one refusal (a name no object bears).
const char* const CLASS_LINES[] = {
    "\xBF\xF8(a)",                                             /* 원(a) */
    "\xB4\xF5\xC5\xA9\xB4\xD9(a, b)",                          /* 더크다(a, b) */
    "(\xBF\xF8(a) \xA1\xFC \xBB\xE7\xB0\xA2\xC7\xFC(b))",      /* (원(a) ∧ 사각형(b)) */
    "\xA2\xA3x (\xBF\xF8(x) \xA1\xE6 \xA1\xAD\xBB\xE7\xB0\xA2\xC7\xFC(x))", /* ∀x (원(x) → ∼사각형(x)) */
    "\xA2\xA3x \xA2\xA4y \xA2\xA4z \xB0\xA1\xBF\xEE\xB5\xA5(x, y, z)",     /* ∀x ∃y ∃z 가운데(x, y, z) */
    "\xA2\xA4x \xA2\xA3y \xA1\xAD\xB4\xF5\xC0\xDB\xB4\xD9(y, x)", /* ∃x ∀y ∼더작다(y, x) */
    "(\xBF\xDE\xC2\xCA(x, a) \xA1\xFC \xC5\xA9\xB4\xD9(y))",   /* (왼쪽(x, a) ∧ 크다(y)) */
    "\xBF\xF8(a",                                              /* 원(a */
    "\xBF\xF8(c9)",                                            /* 원(c9): no object bears c9 */
    "\xA2\xA3x \xA2\xA3y (\xBE\xD5(x, y) \xA1\xEA \xB5\xDA(y, x))", /* ∀x ∀y (앞(x, y) ↔ 뒤(y, x)) */
};
constexpr int CLASS_LINE_KINDS = sizeof CLASS_LINES / sizeof CLASS_LINES[0];
constexpr int CLASS_REFUSAL = 8; // the line with a name no object bears

// 14 objects, some named a..e, c0 and c1: {CellIndex, kind, label}.
const int CLASS_OBJECTS[][3] = {
    {9, 1, 1}, {34, 6, 2}, {53, 8, 3}, {22, 7, 4}, {36, 2, 5}, {56, 5, 6}, {7, 9, 7},
    {27, 4, 0}, {46, 3, 0}, {2, 5, 0}, {49, 3, 0}, {63, 1, 0}, {16, 8, 0}, {43, 9, 0},
};

// Writes a document of these cp949 lines and a world to path: the class's
// world, or these objects ({CellIndex, kind, label}).
inline void WriteClassDocument(const std::string& path, const std::vector<std::string>& lines,
                               const std::vector<std::array<int, 3>>& objects = {})
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        fprintf(stderr, "bench: cannot write %s\n", path.c_str());
        exit(1);
    }
    fputs("** Editing this file is not recommended. **\r\n", file);
    for (const std::string& line : lines)
        fprintf(file, "%s\r\n", line.c_str());
    fputs("**\r\n", file);
    int cells[64][2] = {};
    for (const auto& object : CLASS_OBJECTS) {
        cells[object[0]][0] = objects.empty() ? object[1] : 0;
        cells[object[0]][1] = objects.empty() ? object[2] : 0;
    }
    for (const auto& object : objects) {
        cells[object[0]][0] = object[1];
        cells[object[0]][1] = object[2];
    }
    for (const auto& cell : cells)
        fprintf(file, " %2d %2d\r\n", cell[0], cell[1]);
    fclose(file);
}

// A fresh folder under /tmp, removed with all in it when it goes.
struct TemporaryFolder {
    std::filesystem::path path;
    explicit TemporaryFolder(const char* prefix)
    {
        std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) {
            perror("bench: mkdtemp");
            exit(1);
        }
        path = name;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
};

} // namespace bench

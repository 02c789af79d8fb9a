// SPDX-License-Identifier: GPL-3.0-or-later
// What the robustness tests share: the program's invariants as one check
// that names the first one broken, the scratch folder that is removed again
// (tests/support/scratch_folder.h), and byte-exact file helpers.
//
// The invariants are what every other part of the program relies on, so they
// must hold after every single event a user can cause:
//   - every square of the world holds a kind 0..9 and a label 0..15;
//   - the editor holds 1..50 lines, every entry a string of at most 511
//     bytes, the entries past the count empty;
//   - the caret is on an existing line, never between the two bytes of a
//     character, and the current line holds at most 511 bytes.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "tests/support/scratch_folder.h"
#include "panels/document_context.h"

namespace robust {

namespace fs = std::filesystem;

// 1 when position p of text (length n) lies between the two bytes of one
// character. Bytes outside 0x20..0x7E are halves of two-byte characters,
// paired from the start of each run of them; an odd run's last byte stands
// alone.
inline int BetweenHalves(const char* text, int n, int p)
{
    if (p <= 0 || p >= n)
        return 0;
    int runStart = p;
    while (runStart > 0 && !IsSingleByteChar((unsigned char)text[runStart - 1]))
        runStart--;
    if (runStart == p)
        return 0; // the byte before p is a one-byte character
    if (IsSingleByteChar((unsigned char)text[p]))
        return 0; // p ends the run
    return (p - runStart) % 2 == 1;
}

// The first broken invariant, or "" when all hold.
inline std::string BrokenInvariant()
{
    for (int c = 0; c < GRID_CELLS; c++) {
        const Cell& cell = RurAvezo[c];
        if (cell.kind < KIND_EMPTY || cell.kind > KIND_MAX)
            return "square " + std::to_string(c) + " holds kind " + std::to_string(cell.kind);
        if (cell.label < LABEL_NONE || cell.label > LABEL_MAX)
            return "square " + std::to_string(c) + " holds label " + std::to_string(cell.label);
    }
    int count = FormulaLines.count;
    if (count < 1 || count > MAX_FORMULA_LINES)
        return "the editor holds " + std::to_string(count) + " lines";
    for (int i = 0; i < MAX_FORMULA_LINES; i++) {
        const char* line = FormulaLines.lines[i];
        if (line == nullptr)
            return "line entry " + std::to_string(i) + " is null";
        size_t length = strnlen(line, LINE_BUFFER_SIZE);
        if (length > (size_t)MAX_LINE_TEXT)
            return "line entry " + std::to_string(i) + " holds more than 511 bytes";
        if (i >= count && length != 0)
            return "line entry " + std::to_string(i) + " past the count is not empty";
    }
    if (CaretRow < 0 || CaretRow >= count)
        return "the caret is on row " + std::to_string(CaretRow) + " of " + std::to_string(count);
    size_t current = strnlen(CurrentLine, sizeof CurrentLine);
    if (current > (size_t)MAX_LINE_TEXT)
        return "the current line holds " + std::to_string(current) + " bytes";
    if (CaretColumn < 0)
        return "the caret is at column " + std::to_string(CaretColumn);
    if (BetweenHalves(CurrentLine, (int)current, CaretColumn))
        return "the caret is between the two bytes of a character at column " + std::to_string(CaretColumn);
    return "";
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// The document the tests start from: the example lesson.
inline std::string ExampleDocument() { return ReadBytes(QUILLO_SOURCE_DIR "/examples/first-lesson.sem"); }

} // namespace robust

// SPDX-License-Identifier: GPL-3.0-or-later
// A .sem document written by a test: formula lines given in readable UTF-8
// and the objects of its world, in the file's own layout (header, lines,
// separator, 64 cell lines, CR LF ends), for tests that start the program on
// a document of their own.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/world.h"
#include "tests/support/cp949.h"

struct PlacedObject {
    int column, row; // 0..7
    ObjectKind kind;
    int label;       // Label, 0 for none
};

// Writes the document to path; true when it is on disk whole.
inline bool WriteSemDocument(const std::string& path, const std::vector<const char*>& utf8Lines,
                             const std::vector<PlacedObject>& objects)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "** Editing this file is not recommended. **\r\n";
    for (const char* line : utf8Lines)
        out << Cp949(line) << "\r\n";
    out << "**\r\n";
    Cell cells[GRID_CELLS] = {};
    for (const PlacedObject& o : objects)
        cells[MakeCellIndex(o.column, o.row)] = Cell{o.kind, (int16_t)o.label};
    for (const Cell& c : cells) {
        char row[16];
        std::snprintf(row, sizeof row, " %2d %2d\r\n", (int)c.kind, (int)c.label);
        out << row;
    }
    return (bool)out.flush();
}

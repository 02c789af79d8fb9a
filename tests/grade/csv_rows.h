// SPDX-License-Identifier: GPL-3.0-or-later
// The grading tests' reading of a written table: the rows of a CSV file as
// Python's csv module reads them (read_csv.py beside the fixture), one JSON
// list per line, as a spreadsheet program would take them.
#pragma once

#include <cstdio>
#include <string>

// Empty when the script failed: no byte order mark, bad UTF-8, no file.
inline std::string RowsReadByPython(const std::string& fixture, const std::string& csvPath)
{
    std::string command = std::string(QUILLO_PYTHON) + " '" + fixture + "/read_csv.py' '" + csvPath + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    return pclose(pipe) == 0 ? text : "";
}

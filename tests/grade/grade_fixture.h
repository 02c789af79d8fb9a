// SPDX-License-Identifier: GPL-3.0-or-later
// What the grading tests share: the fixture folder (a small class, its keys
// and the expected reports), whole-file reads, and the reading of a written
// table: the rows of a CSV file as Python's csv module reads them
// (read_csv.py in the fixture), one JSON list per line, as a spreadsheet
// program would take them.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

inline const std::string FIXTURE = QUILLO_GRADE_FIXTURE;

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty when the script failed: no byte order mark, bad UTF-8, no file.
inline std::string RowsReadByPython(const std::string& csvPath)
{
    std::string command = std::string(QUILLO_PYTHON) + " '" + FIXTURE + "/read_csv.py' '" + csvPath + "' 2>/dev/null";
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

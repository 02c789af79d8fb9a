// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV writer: quoting by RFC 4180 (see csv_writer.h).
#include "tools/csv_writer.h"

#include <cstring>

const char CSV_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// The first characters by which a spreadsheet takes a cell for a formula.
static const char FORMULA_STARTS[] = "=+-@\t\r";

std::string CsvField(const std::string& value)
{
    int formula = !value.empty() && value[0] != 0 && strchr(FORMULA_STARTS, value[0]) != nullptr;
    if (!formula && value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string quoted = formula ? "\"'" : "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvRow(const std::vector<std::string>& fields)
{
    // A row of one empty field would be an empty line, which readers skip.
    if (fields.size() == 1 && fields[0].empty())
        return "\"\"\r\n";
    std::string row;
    for (size_t i = 0; i < fields.size(); i++) {
        if (i > 0)
            row += ',';
        row += CsvField(fields[i]);
    }
    row += "\r\n";
    return row;
}

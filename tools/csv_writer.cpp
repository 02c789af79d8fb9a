// The CSV writer: quoting by RFC 4180 (see csv_writer.h).
#include "tools/csv_writer.h"

const char CSV_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

std::string CsvField(const std::string& value)
{
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string quoted = "\"";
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

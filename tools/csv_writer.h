// SPDX-License-Identifier: GPL-3.0-or-later
// Comma-separated values as spreadsheet programs read them (RFC 4180): a
// field that holds a comma, a double quote, a CR or an LF is put in double
// quotes, each double quote inside doubled; every row ends with CR LF. The
// file starts with the UTF-8 byte order mark, by which LibreOffice Calc and
// other spreadsheet programs know that the text is UTF-8 (Hangul names).
//
// A field that begins with = + - @, a tab or a CR would be taken by a
// spreadsheet as a formula (a file named "=1+1.sem", or one that runs a
// command): it is written as text, with an apostrophe before it inside
// double quotes ("'=1+1.sem"), which the spreadsheet shows without running
// anything.
#pragma once

#include <string>
#include <vector>

// The UTF-8 byte order mark, the first three bytes of the file.
extern const char CSV_BYTE_ORDER_MARK[];

// One field, quoted when it must be.
std::string CsvField(const std::string& value);

// One row: the fields joined by commas, then CR LF (a row of one empty
// field is written "" so that it is no empty line).
std::string CsvRow(const std::vector<std::string>& fields);

// SPDX-License-Identifier: GPL-3.0-or-later
// The document tests' shared fixture (see document_fixture.h).
#include "document_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/user_report.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "tests/support/test_context.h"

// Holds the document tests' shared state and helpers: two global recorders, file and .sem byte
// builders, and the set-up and tear-down around each test. SetUp resets the document and the
// world, empties the recorders and hooks them in, so a test can compare them with what a load or
// save reported or requested. TearDown takes out those hooks and any replacement allocator or file
// calls a test installed.
std::vector<RecordedReport> Reports;
std::vector<int> SyncRequests;

static void RecordReport(int fatal, const char* text) { Reports.push_back({fatal, text}); }
static int RecordSync(int request)
{
    SyncRequests.push_back(request);
    // 1 tells the caller the editor stored its line; a hook that returns 0 makes SaveSemFile fail.
    return 1;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Truncates an existing file rather than replacing it, so its owner, mode and other hard links
    // stay, which the killed-save test relies on.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, and tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> DocumentLines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < FormulaLines.count; i++)
        lines.push_back(FormulaLines.lines[i]);
    return lines;
}

void SetDocumentLines(const std::vector<std::string>& lines)
{
    // Empties every entry first, so none past the new count keeps old text.
    for (int i = 0; i < MAX_FORMULA_LINES; i++)
        ReplaceFormulaLine(i, "", 0);
    for (size_t i = 0; i < lines.size(); i++)
        ASSERT_EQ(ReplaceFormulaLine((int)i, lines[i].data(), (int)lines[i].size()), 1);
    FormulaLines.count = (int)lines.size();
}

std::vector<std::string> EmptyCellLines() { return std::vector<std::string>(64, "  0  0"); }

// Counts are not checked, so tests can build damaged files with 63 or 65 cells.
std::string SemBytes(const std::vector<std::string>& lines, const std::vector<std::string>& cells)
{
    std::string bytes = "** Editing this file is not recommended. **\r\n";
    for (const auto& line : lines)
        bytes += line + "\r\n";
    bytes += "**\r\n";
    for (const auto& cell : cells)
        bytes += cell + "\r\n";
    return bytes;
}

// 45 bytes of header, 2 of empty line, 4 of separator and 64 * 8 of cells make 563.
std::string EmptyDocumentBytes() { return SemBytes({""}, EmptyCellLines()); }

void DocumentTest::SetUp()
{
    SetUpFormulaLines();
    SetDocumentLines({""});
    ClearGrid(TestContext().world);
    DocumentModified = 0;
    Reports.clear();
    SyncRequests.clear();
    SetReportSink(RecordReport);
    SetSyncFormulasHook(RecordSync);
}

// Runs even when an ASSERT ended the test early.
void DocumentTest::TearDown()
{
    SetReportSink(nullptr);
    SetSyncFormulasHook(nullptr);
    SetFormulaTextAllocator(nullptr);
    SetSemFileCalls(nullptr);
}

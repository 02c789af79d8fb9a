// SPDX-License-Identifier: GPL-3.0-or-later
// What the document tests share: a temporary folder per test, whole-file
// reads and writes, a recorder of reports and of sync requests, and a reset
// of the document to one empty line in an empty world.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_folder.h"

struct RecordedReport {
    int fatal;        // the flag MyError passed on
    std::string text; // the cp949 text
};

extern std::vector<RecordedReport> Reports; // every report since the fixture's SetUp
extern std::vector<int> SyncRequests;       // every SyncFormulas request that reached the hook

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Names in folder (without "." and ".."), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// The document's lines, count of them.
std::vector<std::string> DocumentLines();
// Makes the document exactly these lines (at least one).
void SetDocumentLines(const std::vector<std::string>& lines);

// The 563 bytes of one empty line in an empty world.
std::string EmptyDocumentBytes();
// A file of the given formula lines and cell lines, CR LF after each.
std::string SemBytes(const std::vector<std::string>& lines, const std::vector<std::string>& cells);
// 64 cell lines of empty cells.
std::vector<std::string> EmptyCellLines();

class DocumentTest : public ::testing::Test {
private:
    ScratchFolder scratch{"quillo-document"};

protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathOf(const std::string& name) const { return folder + "/" + name; }
    std::string folder = scratch.path.string(); // a fresh temporary folder, removed afterwards
};

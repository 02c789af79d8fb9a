// SPDX-License-Identifier: GPL-3.0-or-later
// FormulaLines: the document's formula lines, shared by the file reader and
// writer and by the formula editor, and the document state flags.
//
// This file holds the storage and the one road by which an entry is replaced;
// editing lines is the formula editor's, reading and writing files semfile's.
#pragma once

#include <cstddef>

constexpr int MAX_FORMULA_LINES = 50;
constexpr int LINE_BUFFER_SIZE = 512; // a line holds at most 511 bytes of text

struct FormulaLineList {
    char* lines[MAX_FORMULA_LINES]; // owned NUL-terminated cp949 strings; never null once set up
    int count;                      // lines in use, 1..50 (0 only inside a read)
};
extern FormulaLineList FormulaLines;

// Creates the 50 empty entries with count 1. Only the first call does so;
// later calls change nothing, so any user may call it before touching the lines.
void SetUpFormulaLines();

// Replaces entry `index` by a fresh copy of `length` bytes of `text`.
// Returns 1, or 0 when memory runs out (the entry is then unchanged).
// An empty text (length 0) needs no memory and always succeeds.
int ReplaceFormulaLine(int index, const char* text, int length);

// 1 = the formula text changed since the last New, Open or successful Save.
extern int DocumentModified;

// MSG_SYNC_FORMULAS, as the file side sees it: the program installs a hook
// that forwards the request to the formula editor (0: store the current line
// into its entry; 1: make line 1 current). The hook returns 1 when the
// request was carried out, 0 when not (memory ran out storing the line);
// SyncFormulas passes that on, and returns 1 when no hook is installed.
// After request 1 the count is at least 1 whether or not a hook ran (none
// installed, or the editor is gone).
typedef int (*SyncFormulasHook)(int request);
SyncFormulasHook SetSyncFormulasHook(SyncFormulasHook hook);
int SyncFormulas(int request);

// For tests: the allocator of entry texts (malloc when none is set; what it
// returns is released with free). Returning null simulates memory running
// out. Returns the previous allocator.
typedef void* (*FormulaTextAllocator)(size_t bytes);
FormulaTextAllocator SetFormulaTextAllocator(FormulaTextAllocator allocator);

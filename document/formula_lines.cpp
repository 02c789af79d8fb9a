// SPDX-License-Identifier: GPL-3.0-or-later
// The storage of the document's formula lines, the modified flag and the
// MSG_SYNC_FORMULAS hook. What the lines say and how they are edited belongs
// to the formula editor; this file only keeps every entry a valid string.
//
// An empty entry points at EmptyText, shared and never released, so that
// emptying a line (the reader's first step, the editor's clear) cannot fail
// for want of memory. Every other entry is a heap copy of exactly its length
// plus the terminator, replaced whole and never edited in place.
#include "document/formula_lines.h"

#include <cstdlib>
#include <cstring>

FormulaLineList FormulaLines;
int DocumentModified = 0;

static char EmptyText[1] = {0};                     // the shared empty entry
static int LinesSetUp = 0;                          // 1 once the 50 entries exist
static SyncFormulasHook CurrentSyncHook = nullptr;  // forwards to the editor; none: nothing forwarded
static FormulaTextAllocator CurrentAllocator = nullptr; // tests only; none: malloc

void SetUpFormulaLines()
{
    if (LinesSetUp)
        return;
    for (int i = 0; i < MAX_FORMULA_LINES; i++)
        FormulaLines.lines[i] = EmptyText;
    FormulaLines.count = 1;
    LinesSetUp = 1;
}

static void ReleaseText(char* text)
{
    if (text != nullptr && text != EmptyText)
        free(text);
}

int ReplaceFormulaLine(int index, const char* text, int length)
{
    SetUpFormulaLines();
    if (index < 0 || index >= MAX_FORMULA_LINES || length < 0)
        return 0;
    char* copy = EmptyText;
    if (length > 0) {
        size_t bytes = (size_t)length + 1;
        copy = (char*)(CurrentAllocator ? CurrentAllocator(bytes) : malloc(bytes));
        if (copy == nullptr)
            return 0;
        memcpy(copy, text, (size_t)length);
        copy[length] = 0;
    }
    ReleaseText(FormulaLines.lines[index]);
    FormulaLines.lines[index] = copy;
    return 1;
}

SyncFormulasHook SetSyncFormulasHook(SyncFormulasHook hook)
{
    SyncFormulasHook previous = CurrentSyncHook;
    CurrentSyncHook = hook;
    return previous;
}

// Request 1 follows a read that may have left count 0; the editor turns that
// into one empty line, and so does this function when no editor answered.
int SyncFormulas(int request)
{
    SetUpFormulaLines();
    int done = CurrentSyncHook != nullptr ? CurrentSyncHook(request) : 1;
    if (request == 1 && FormulaLines.count < 1) {
        ReplaceFormulaLine(0, "", 0);
        FormulaLines.count = 1;
    }
    return done;
}

FormulaTextAllocator SetFormulaTextAllocator(FormulaTextAllocator allocator)
{
    FormulaTextAllocator previous = CurrentAllocator;
    CurrentAllocator = allocator;
    return previous;
}

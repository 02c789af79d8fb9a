// SPDX-License-Identifier: GPL-3.0-or-later
// Line inspection: the three answers about one formula line against the world.
#pragma once

#include <string>

struct InspectionResult {
    int wellFormed; // 1 yes, 0 no
    int sentence;   // well formed and without free variables
    int isTrue;     // a sentence that is true in the RurAvezo
};

// Inspects one NUL-terminated cp949 line. Returns 1 after filling result;
// 0 when nothing was inspected (the reason has been reported through MyError),
// result unchanged.
int InspectLine(const char* text, InspectionResult* result);

// The same line read as InspectLine reads it, but not evaluated: for a
// sentence, *plan gets what the fast evaluator would do with it
// (ExplainFastSemVal, cp949 lines); otherwise *plan is emptied. Returns 1
// after filling result's wellFormed and sentence (isTrue 0), 0 when the line
// could not be read (reported through MyError), result unchanged.
int ExplainLine(const char* text, InspectionResult* result, std::string* plan);

// Rebuilds OccupiedCells and ConstantBinding from the grid and checks the
// names used by the tokens; 1 when the inspection may go on, 0 after a report.
int BindConstants(const int* tokens, int count);

// 1 when some occupied cell bears the name of constant symbol `symbol`.
int ConstantInWorld(int symbol);

// SPDX-License-Identifier: GPL-3.0-or-later
// Line inspection: the three answers about one formula line against the world.
#pragma once

struct InspectionResult {
    int wellFormed; // 1 yes, 0 no
    int sentence;   // well formed and without free variables
    int isTrue;     // a sentence that is true in the RurAvezo
};

// Inspects one NUL-terminated cp949 line. Returns 1 after filling result;
// 0 when nothing was inspected (the reason has been reported through MyError),
// result unchanged.
int InspectLine(const char* text, InspectionResult* result);

// Rebuilds OccupiedCells and ConstantBinding from the grid and checks the
// names used by the tokens; 1 when the inspection may go on, 0 after a report.
int BindConstants(const int* tokens, int count);

// 1 when some occupied cell bears the name of constant symbol `symbol`.
int ConstantInWorld(int symbol);

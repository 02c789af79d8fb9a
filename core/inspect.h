// SPDX-License-Identifier: GPL-3.0-or-later
// Line inspection: the three answers about one formula line against the
// context's world. Reports go to the context's sink.
#pragma once

#include <string>

#include "core/context.h"

struct InspectionResult {
    int wellFormed; // 1 yes, 0 no
    int sentence;   // well formed and without free variables
    int isTrue;     // a sentence that is true in the context's world
};

// Inspects one NUL-terminated cp949 line. Returns 1 after filling result;
// 0 when nothing was inspected (the reason has been reported through the context),
// result unchanged.
int InspectLine(EvalContext& ctx, const char* text, InspectionResult* result);

// The same line read as InspectLine reads it, but not evaluated: for a
// sentence, *plan gets what the fast evaluator would do with it
// (ExplainFastSemVal, cp949 lines); otherwise *plan is emptied. Returns 1
// after filling result's wellFormed and sentence (isTrue 0), 0 when the line
// could not be read (reported through the context), result unchanged.
int ExplainLine(EvalContext& ctx, const char* text, InspectionResult* result, std::string* plan);

// Rebuilds the context's occupied cells and binding from its world and checks the
// names used by the tokens; 1 when the inspection may go on, 0 after a report.
int BindConstants(EvalContext& ctx, const int* tokens, int count);

// 1 when some occupied cell of the world bears the name of constant symbol `symbol`.
int ConstantInWorld(const World& world, int symbol);

// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-check's grading modes on the command line: --all-true,
// --key KEY.sem --world and --key KEY.sem --translation [--worlds DIR], the
// files or folders to grade, the readable report
// on standard output and --csv FILE. RunCheckCommand hands a command line
// with a grading option over to RunGradeCommand.
#pragma once

#include <cstdio>

#include "core/context.h"

// 1 when some argument before a "--" is one of the grading options.
int IsGradeCommand(int argc, char** argv);

// Runs the grading command line argv[1..argc-1]; the report goes to out,
// messages to err. Returns the exit status: 0 when every file was graded,
// 2 when some file could not be read, the key could not be used, or the
// command line was wrong. clock: where the inspections' and the searches'
// time comes from (a test drives its own); empty: the steady clock.
int RunGradeCommand(int argc, char** argv, FILE* out, FILE* err, const EvaluationClock& clock = EvaluationClock());

// The grading modes' part of quillo-check --help, printed after the checker's own.
extern const char GRADE_HELP_TEXT[];

// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quillo-check, apart from its main so that a test can
// run it in the test's own process: the options, the help, the --timeout
// watch over each line's inspection, and CheckSemFile for each file.
#pragma once

#include <cstdio>

#include "core/context.h"

// Runs quillo-check with argv[1..argc-1] as its arguments, writing what the
// program prints on standard output to out and on standard error to err.
// Returns the exit status: 0 when every file was checked, 2 when some file
// could not be read or the command line was wrong. With --find-world: 0
// when the world was written, 1 when no world makes every sentence line
// true, 2 when the file could not be read, the search was given up or the
// world could not be written. Every inspection runs in an evaluation
// context of the run's own, timed by --timeout; clock is where its time (and
// a search's) comes from, empty for the steady clock (a test drives its own).
int RunCheckCommand(int argc, char** argv, FILE* out, FILE* err, const EvaluationClock& clock = EvaluationClock());

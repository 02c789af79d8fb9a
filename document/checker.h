// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a stored document without any window: every formula line of a
// .sem file inspected against the file's own world, one result line each.
// quillo-check runs this for each file it is given; the benchmark too.
#pragma once

#include <cstdio>

#include "core/context.h"

// Reads the document at path (system bytes) and writes to out, for each
// formula line that is not blank, numbered N from 1 among all its lines:
//   "NAME:N: W S T\n"          inspected; W S T each 1 or 0 (well formed,
//                              sentence, true)
//   "NAME:N: error: MESSAGE\n" not inspected; MESSAGE is the report, in
//                              UTF-8, each line break one space, trimmed
// NAME is path as given. When the file cannot be opened or is damaged, one
// message naming it goes to err and nothing to out. Returns 1 when the file
// was checked, 0 when not. Replaces the document's lines in memory and the
// context's world; the lines are inspected in ctx (its watch, its clock).
// Reports made meanwhile are captured, not shown: the context's sink and
// MyError's are the checker's own until it returns.
int CheckSemFile(EvalContext& ctx, const char* path, FILE* out, FILE* err);

// The same document read as CheckSemFile reads it, but its lines explained
// rather than evaluated. For each formula line that is not blank:
//   "NAME:N: TEXT\n" and then, each indented by two spaces, the lines of
//                             ExplainFastSemVal ("rewritten: ...", "plan: ...")
//                             when it is a sentence; TEXT is the line, trimmed
//   "NAME:N: not a sentence\n" well formed, with free variables
//   "NAME:N: not well formed\n"
//   "NAME:N: error: MESSAGE\n" not read, as CheckSemFile says it
// all in UTF-8. Returns and reports what CheckSemFile does.
int ExplainSemFile(EvalContext& ctx, const char* path, FILE* out, FILE* err);

// The pieces of the checker that the grading modes share.

// 1 when the line holds nothing but white space.
int IsBlankLine(const char* text);

// A report sink (document/user_report.h, or a context's) that keeps the first report made since the
// last ClearCapturedReport and drops the rest, so that a line's message is
// the one that stopped its inspection.
void CaptureFirstReport(int fatal, const char* text);
void ClearCapturedReport();
const char* CapturedReport(); // cp949; empty when nothing was reported

// A cp949 report as one trimmed UTF-8 line: each line break (LF, CR or
// CR LF) becomes one space, white space at either end goes.
void ReportAsOneLine(const char* report, char* out, int capacity);

// Why the last LoadSemFile did not read a sound document, in English, as
// the checker prints it after the file's name: "cannot open: REASON",
// "out of memory while reading" or "damaged file, not a readable .sem
// document".
void DescribeUnreadableFile(char* out, int capacity);

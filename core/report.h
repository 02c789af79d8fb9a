// SPDX-License-Identifier: GPL-3.0-or-later
// Reports of the core: the text is formatted here, bounded to the 404-byte
// buffer, and handed to the sink of the evaluation context it concerns (a
// message box in the window program, standard error in the checker, a
// recorder in tests). Nothing here is kept at namespace scope: the sink is
// the context's. The program's own road for user messages (MyError) is in
// document/user_report.h and formats with FormatReport below.
#pragma once

#include <cstdarg>

struct EvalContext;

constexpr int MYERROR_BUFFER_SIZE = 404;
constexpr int MYERROR_MAX_TEXT = 399; // bytes shown at most; 400 or more overflows

// printf-style (%s and %d), to the context's sink (dropped when it has none).
// A text of 400 bytes or more becomes "Buffer overflow in MyError()" with the
// fatal flag set.
void Report(const EvalContext& ctx, int fatal, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// The formatting step alone: writes the text that Report would hand on into
// out (MYERROR_BUFFER_SIZE bytes) and returns the fatal flag it would pass on.
int FormatReport(char* out, int fatal, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// The same with a va_list, for the layers above that format as Report does.
int FormatReportV(char* out, int fatal, const char* format, va_list args);

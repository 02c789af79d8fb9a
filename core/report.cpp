// SPDX-License-Identifier: GPL-3.0-or-later
// The core's reports: formatted here and nowhere else, bounded to the 404-byte
// buffer, and handed to the evaluation context's sink. How a report reaches
// the user (a message box and, for a fatal report, the close request;
// standard error; a test's recorder) is that sink's business; this file
// includes nothing of any window system.
#include "core/report.h"

#include <cstdio>
#include <cstring>

#include "core/context.h"

static const char OVERFLOW_TEXT[] = "Buffer overflow in MyError()";

// Formats into out (MYERROR_BUFFER_SIZE bytes, never written past) and returns
// the fatal flag to pass on. A text of 400 bytes or more is replaced by the
// overflow text and the report becomes fatal; so is a format that the C library
// cannot render at all, which no text of the program can cause.
int FormatReportV(char* out, int fatal, const char* format, va_list args)
{
    int length = vsnprintf(out, MYERROR_BUFFER_SIZE, format, args);
    if (length < 0 || length > MYERROR_MAX_TEXT) {
        memcpy(out, OVERFLOW_TEXT, sizeof OVERFLOW_TEXT);
        return 1;
    }
    return fatal;
}

int FormatReport(char* out, int fatal, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = FormatReportV(out, fatal, format, args);
    va_end(args);
    return result;
}

void Report(const EvalContext& ctx, int fatal, const char* format, ...)
{
    char text[MYERROR_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    fatal = FormatReportV(text, fatal, format, args);
    va_end(args);
    if (ctx.sink)
        ctx.sink(fatal, text);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// MyError's formatting, and the sink through which the program shows reports.
//
// The text is formatted here and nowhere else, bounded to the 404-byte buffer.
// How a report reaches the user (a message box and, for a fatal report, the
// close request; standard error; a test's recorder) is the installed sink's
// business; this file includes nothing of any window system.
#include "core/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

static ReportSink CurrentSink = nullptr; // where reports go; none: dropped

static const char OVERFLOW_TEXT[] = "Buffer overflow in MyError()";

ReportSink SetReportSink(ReportSink sink)
{
    ReportSink previous = CurrentSink;
    CurrentSink = sink;
    return previous;
}

// Formats into out (MYERROR_BUFFER_SIZE bytes, never written past) and returns
// the fatal flag to pass on. A text of 400 bytes or more is replaced by the
// overflow text and the report becomes fatal; so is a format that the C library
// cannot render at all, which no text of the program can cause.
static int FormatReportV(char* out, int fatal, const char* format, va_list args)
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

void MyError(int fatal, const char* format, ...)
{
    char text[MYERROR_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    fatal = FormatReportV(text, fatal, format, args);
    va_end(args);
    if (CurrentSink != nullptr)
        CurrentSink(fatal, text);
}

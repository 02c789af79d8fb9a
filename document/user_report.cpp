// SPDX-License-Identifier: GPL-3.0-or-later
// MyError and the process's sink for user messages.
#include "document/user_report.h"

#include <cstdarg>

static ReportSink CurrentSink = nullptr; // where reports go; none: dropped

ReportSink SetReportSink(ReportSink sink)
{
    ReportSink previous = CurrentSink;
    CurrentSink = sink;
    return previous;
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

ContextSink UserReportSink()
{
    return [](int fatal, const char* text) {
        if (CurrentSink != nullptr)
            CurrentSink(fatal, text);
    };
}

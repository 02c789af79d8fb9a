// SPDX-License-Identifier: GPL-3.0-or-later
// MyError: the one road by which the program reports an error to the user
// outside an evaluation (files, settings, the window's commands).
//
// The text is formatted as the core's reports are (core/report.h), bounded to
// the 404-byte buffer; how it is shown is decided by the program through a
// sink (a message box in the window program, standard error in the checker,
// a recorder in tests). The sink is the process's one; an evaluation context
// that should report the same way takes UserReportSink() as its own.
#pragma once

#include "core/context.h"
#include "core/report.h"

// Receives every report: the fatal flag (after overflow handling) and the
// NUL-terminated cp949 text. A sink may show a modal box and close the program.
typedef void (*ReportSink)(int fatal, const char* text);

// Installs the sink; returns the previous one. With no sink, reports are dropped.
ReportSink SetReportSink(ReportSink sink);

// printf-style (%s and %d). A text of 400 bytes or more becomes
// "Buffer overflow in MyError()" with the fatal flag set.
void MyError(int fatal, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// A context sink that passes each report on to the sink installed at the
// moment of the report (SetReportSink), as MyError does.
ContextSink UserReportSink();

// SPDX-License-Identifier: GPL-3.0-or-later
// MyError: the one road by which the program reports an error to the user.
//
// The text is formatted here, bounded to the 404-byte buffer; how it is shown
// is decided by the program through a sink (a message box in the window
// program, standard error in the checker, a recorder in tests).
#pragma once

constexpr int MYERROR_BUFFER_SIZE = 404;
constexpr int MYERROR_MAX_TEXT = 399; // bytes shown at most; 400 or more overflows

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

// The formatting step alone: writes the text that MyError would report into
// out (MYERROR_BUFFER_SIZE bytes) and returns the fatal flag it would pass on.
int FormatReport(char* out, int fatal, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI side of reporting: MyError's sink and ShowFileError (see report.h).
// The text of a MyError report is formatted and bounded in core/report.cpp;
// here it is only shown.
#include "shell/report.h"

#include <cstdio>

#include "document/user_report.h"
#include "panels/handles.h"
#include "shell/document_commands.h"

constexpr int FILE_ERROR_BUFFER_SIZE = 576; // a display name of 511 bytes and the format fit

static const char REPORT_CAPTION[] = "Quillo";

void ShowReportBox(int fatal, const char* text)
{
    // MainWindow is still null while the main window is being created (the
    // start-up file read): the box has no owner and nothing is closed.
    MessageBox(MainWindow, text, REPORT_CAPTION, BOX_OK | BOX_ICON_WARNING);
    if (fatal && MainWindow != nullptr)
        SendMessage(MainWindow, MSG_CLOSE, 0, 0);
}

void InstallReportBoxes()
{
    SetReportSink(ShowReportBox);
}

void ShowFileError(WindowHandle owner, const char* format, const char* name)
{
    char text[FILE_ERROR_BUFFER_SIZE];
    const char* shown = (name == nullptr || name[0] == '\0') ? UNTITLED_NAME : name;
    // The formats are the program's own, each with one %s.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    snprintf(text, sizeof text, format, shown);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    MessageBox(owner, text, REPORT_CAPTION, BOX_OK | BOX_ICON_WARNING);
}

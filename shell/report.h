// SPDX-License-Identifier: GPL-3.0-or-later
// The two reporting boxes of the window program: the sink through which
// MyError's reports reach the user, and ShowFileError for files that cannot
// be read or written. Both show a modal box with the caption "Quillo" and
// the warning icon and return when it is dismissed.
#pragma once

#include "platform/platform.h"

// Makes MyError show its reports in boxes. The owner is the main window once
// its creation has returned (none before); a fatal report then sends
// MSG_CLOSE to the main window, which runs the ordinary close path.
void InstallReportBoxes();

// The sink itself: shows `text`, then, if fatal and the main window exists,
// asks it to close.
void ShowReportBox(int fatal, const char* text);

// Shows `format` (one %s) with `name`, or "untitled.sem" for an empty name,
// in a box owned by `owner`.
void ShowFileError(WindowHandle owner, const char* format, const char* name);

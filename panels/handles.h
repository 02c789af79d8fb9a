// SPDX-License-Identifier: GPL-3.0-or-later
// The application's window handles, shared by the shell and the panels.
// The shell sets them while it creates the windows; tests that host a panel
// on its own set the ones that panel talks to.
#pragma once

#include "platform/platform.h"

extern WindowHandle MainWindow;      // null until the main window's creation has returned
extern WindowHandle FormulaWindow;   // "ChildFormula", child id 1
extern WindowHandle InspectorWindow; // "ChildInspector", child id 2
extern WindowHandle RurAvezoWindow;  // "ChildRurAvezo", child id 3
extern WindowHandle KeyboardWindow;  // "ChildKeyboard", child id 4
extern WindowHandle GameWindow;      // "QuilloGame", owned by the main window while a game is open; else null
extern CursorHandle ArrowCursor;     // the system arrow, set at start-up

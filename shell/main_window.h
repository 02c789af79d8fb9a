// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell: start-up, the five window classes, the main window
// with its four panels, its layout, menu commands, Help and About, the
// forwarding of keys and focus to the formula editor, and closing.
#pragma once

#include "platform/platform.h"

// The longest document path the program takes (DocumentPath holds it with
// its terminator); a longer one counts as a file that cannot be read.
constexpr int MAX_DOCUMENT_PATH = 259;

// Start-up up to the message loop: registers the classes (once per
// process), installs the report boxes and the editor's sync hook, creates
// the main window on `documentPath` (system bytes; null or empty: an
// untitled document), shows and paints it and sets the accelerators.
// Returns the main window, also stored in MainWindow.
WindowHandle StartQuillo(const char* documentPath);

// The procedure of the class "Quillo".
MsgResult MainWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// SPDX-License-Identifier: GPL-3.0-or-later
// The check of the panels' font at start-up (see font_check.h).
#include "shell/font_check.h"

#include <cstdio>

#include "panels/font.h"
#include "resources/strings.h"

// The Debian package that holds the installed face.
static const char FONT_PACKAGE[] = "fonts-nanum-coding";

void SayIfThePanelFontIsMissing(WindowHandle main)
{
    static bool checked = false; // once in a process: a test starts the program many times
    if (checked)
        return;
    checked = true;
    char family[64];
    if (FontFaceInstalled(PANEL_FACE, family, sizeof family))
        return;
    // Standard error first: where the system has no font at all, the box's
    // own text is boxes too.
    std::fprintf(stderr,
                 "Quillo: the font %s is not installed, so characters show as boxes; "
                 "install it (Debian: sudo apt install %s)\n",
                 family, FONT_PACKAGE);
    std::fflush(stderr);
    char text[512];
    LoadStringResource(STRING_FONT_MISSING, text, sizeof text);
    MessageBox(main, text, "Quillo", BOX_OK | BOX_ICON_WARNING);
}

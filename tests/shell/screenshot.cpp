// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a picture of the main window as the student first sees it, for the
// documentation: shell_screenshot <document.sem> <picture.png>. Runs the
// whole program headless (QT_QPA_PLATFORM=offscreen), puts the caret on a
// line and answers nothing; not a test.
#include <cstdio>

#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/app_fixture.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: shell_screenshot document.sem picture.png\n");
        return 2;
    }
    if (PlatformInit(argc, argv) != 0)
        return 1;
    WindowHandle main = StartProgram(argv[1]);
    SetFocus(FormulaWindow);
    ProcessPendingEvents();
    int saved = TestSavePng(main, argv[2]);
    StopProgram();
    if (!saved) {
        fprintf(stderr, "shell_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Quillo's entry point: connects to the display, starts the program on the
// document named by the first argument (if any) and runs the message loop.
#include "platform/platform.h"
#include "shell/main_window.h"

int main(int argc, char** argv)
{
    if (PlatformInit(argc, argv) != 0)
        return 1; // the reason is on standard error
    StartQuillo(argc > 1 ? argv[1] : "");
    return RunMessageLoop();
}

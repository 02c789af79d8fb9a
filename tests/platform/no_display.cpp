// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the window system where no display can be reached and reports the
// status PlatformInit gave; the reason itself goes to standard error.
#include <cstdio>

#include "platform/platform.h"

int main(int argc, char** argv) {
    int status = PlatformInit(argc, argv);
    std::fflush(stderr);
    std::printf("status %d\n", status);
    return 0;
}

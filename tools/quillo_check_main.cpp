// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-check's main: the command line runs as RunCheckCommand
// (quillo_check.cpp) on the program's own output streams.
#include <cstdio>

#include "tools/quillo_check.h"

int main(int argc, char** argv)
{
    return RunCheckCommand(argc, argv, stdout, stderr);
}

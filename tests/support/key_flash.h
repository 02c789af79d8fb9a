// SPDX-License-Identifier: GPL-3.0-or-later
// The symbol keyboard's flash in tests: the clicked key is inverted and put
// on the screen as in the program, but the click goes on at once instead of
// after 50 ms of real time. SleepMilliseconds(0) is the program's own pause
// without the wait: it paints what was drawn and handles the pending paints.
#pragma once

#include "panels/keyboard.h"
#include "platform/platform.h"

inline void FlashWithoutWaiting(int)
{
    SleepMilliseconds(0);
}

// Every click on the keyboard from now on flashes without waiting.
inline void FlashKeysWithoutWaiting()
{
    SetKeyFlashPause(FlashWithoutWaiting);
}

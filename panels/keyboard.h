// SPDX-License-Identifier: GPL-3.0-or-later
// The symbol keyboard, class "ChildKeyboard".
#pragma once

#include "platform/platform.h"
#include "resources/symbol_menu.h"

MsgResult KeyboardWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// A clicked key shows inverted for 50 ms: the keyboard inverts it, pauses,
// and puts it back. The pause is SleepMilliseconds, which first puts the
// inverted key on the screen. A test installs a pause of its own (called with
// the milliseconds) so that no click waits for real time; null puts
// SleepMilliseconds back. Returns the previous pause.
typedef void (*KeyFlashPause)(int ms);
KeyFlashPause SetKeyFlashPause(KeyFlashPause pause);

// The keys as a pop-up menu at the keyboard's first key (편집: 기호 넣기,
// Ctrl+K), grouped in sub-menus (resources/symbol_menu.h): a key chosen
// there is pressed as a click presses it, flash included. Its commands are
// SymbolMenuCommand of each key's code (an index into KeyText), posted to
// the keyboard's window.
int SymbolMenuCommand(int keyCode);
void OpenSymbolMenu(WindowHandle keyboard);

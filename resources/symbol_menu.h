// SPDX-License-Identifier: GPL-3.0-or-later
// The menu of the symbol keyboard's keys (편집: 기호 넣기..., Ctrl+K), in
// groups: connectives, quantifiers, predicates, and names, variables and
// brackets, each a sub-menu, then the keys that edit. Every item has a
// mnemonic, so that any symbol is two or three keys away (∃: Ctrl+K, Q, E).
// What a chosen key does is the keyboard panel's business (panels/keyboard.cpp):
// the same as a click on the key.
#pragma once

#include "platform/platform.h"

// The command of the item for the key with this code (an index into the
// editor's KeyText): SYMBOL_COMMAND_FIRST + code.
constexpr int SYMBOL_COMMAND_FIRST = 0x100;
constexpr int SymbolCommand(int keyCode) { return SYMBOL_COMMAND_FIRST + keyCode; }

// The rows, one item for each of the keyboard's 34 keys.
extern const MenuRow SymbolMenuRows[];
extern const int SymbolMenuRowCount;

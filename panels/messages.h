// SPDX-License-Identifier: GPL-3.0-or-later
// The private messages between the panels. Numbers are fixed.
#pragma once

#include "platform/platform.h"

constexpr unsigned MSG_KEYBOARD_INPUT = MSG_APP;     // keyboard -> editor: key code + 256, lParam 1
constexpr unsigned MSG_SYNC_FORMULAS = MSG_APP + 1;  // file -> editor: 0 store, 1 load first line; 1 when done
constexpr unsigned MSG_CURRENT_LINE = MSG_APP + 2;   // editor -> inspector: CaretRow + 1
constexpr unsigned MSG_OBJECT_CHOSEN = MSG_APP + 3;  // board -> game window: the CellIndex clicked
constexpr int KEYBOARD_CHAR_BASE = 256;

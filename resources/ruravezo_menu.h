// SPDX-License-Identifier: GPL-3.0-or-later
// The pop-up menu of the RurAvezo view ("RurAvezo"): sizes and names for the
// object under the pointer. This file holds the command ids and the rows;
// what the commands do is the view's business (panels/ruravezo.cpp).
#pragma once

#include "platform/platform.h"

constexpr int CMD_SIZE_LARGE = 44;   // the large kind of the same shape
constexpr int CMD_SIZE_MEDIUM = 45;  // the medium kind of the same shape
constexpr int CMD_SIZE_SMALL = 46;   // the small kind of the same shape
constexpr int CMD_LABEL_FIRST = 47;  // "a"; label = command - 46, up to "c9"
constexpr int CMD_LABEL_LAST = 61;   // "c9"
constexpr int CMD_LABEL_ERASE = 62;  // removes the name

// The rows of the menu, the sub-menu "이름 주기" included, in order.
extern const MenuRow RurAvezoMenuRows[];
extern const int RurAvezoMenuRowCount;

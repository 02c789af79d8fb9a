// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon "QUILLO": one 32 x 32 picture in 16 colours, kept as
// rows of characters in icon.cpp so that a person can review and change it.
#pragma once

#include <cstdint>

constexpr int ICON_SIZE = 32;

// The icon as 32 x 32 0xAARRGGBB pixels, rows from the top, for the main
// window class. The same table every call; it lives for the whole run.
const uint32_t* QuilloIconPixels();

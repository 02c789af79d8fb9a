// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up's check of the panels' font: without it every character of
// the panels is drawn as a box (or in a face whose cells do not fit), so the
// program says once what is missing and how to install it.
#pragma once

#include "platform/platform.h"

// When the face the panels are drawn in is not installed: one line on
// standard error and a box over `main` that name the font and the Debian
// package, the first time in the process only. Otherwise nothing.
void SayIfThePanelFontIsMissing(WindowHandle main);

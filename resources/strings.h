// SPDX-License-Identifier: GPL-3.0-or-later
// The string table: texts the program loads by number. Entry 1 is the
// About text; entry 2 the offer of an interrupted save's copy on Open; entry
// 3 the box shown at start-up when the panels' font is not installed. Texts
// are cp949.
#pragma once

constexpr int STRING_ABOUT = 1;
constexpr int STRING_SAVE_COPY_OFFER = 2; // the question whether to open an interrupted save's copy
constexpr int STRING_FONT_MISSING = 3;    // the panels' font is not installed, and how to install it

// Copies entry `id` into out, at most capacity - 1 bytes and never half a
// two-byte character, NUL-terminated; returns the bytes copied, 0 for an
// unknown entry (out then holds the empty text).
int LoadStringResource(int id, char* out, int capacity);

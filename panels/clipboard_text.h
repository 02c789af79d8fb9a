// SPDX-License-Identifier: GPL-3.0-or-later
// Text from the system clipboard as the formula editor takes it in: the
// usual look-alikes of the language's symbols become those symbols, line
// breaks become new lines, and every character that is not the language's
// is left out and named, for the box that says so. What the editor puts on
// the clipboard needs no such care: the line goes out as it is shown.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// What a clipboard text gives the editor.
struct PasteText {
    std::string lines;                // cp949: the language's characters and spaces, lines apart by '\n'
    std::vector<std::string> leftOut; // the characters left out (cp949), each named once, in order of appearance
};

// Turns count characters of clipboard text into `out`. A line break is "\n",
// "\r\n" or "\r". A character is taken when it is one of the characters of
// the language's symbols (the predicate words' syllables included) or a
// space, after the table of look-alikes; any other is left out, named by
// itself, or as U+XXXX when it is a control character or code page 949 has
// no such character.
void FilterPasteText(const ClipboardChar* chars, int count, PasteText* out);

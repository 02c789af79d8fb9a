// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own help, an HTML text in UTF-8, compiled into the program
// from resources/help/quillo-help.html when the program is built.
#pragma once

extern const char* const QuilloHelpHtml; // NUL-terminated

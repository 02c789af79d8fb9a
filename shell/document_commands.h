// SPDX-License-Identifier: GPL-3.0-or-later
// The document commands and the document's name: the path and display name
// of the current file, the main window's caption, the file dialogs and the
// unsaved-changes prompt. New, Open, Save and Save As themselves arrive with
// RunDocumentCommand; reading and writing a file is semfile's.
#pragma once

#include "platform/platform.h"

constexpr int DOCUMENT_PATH_SIZE = 260;  // with the terminator
constexpr int DOCUMENT_TITLE_SIZE = 512; // with the terminator

extern char DocumentPath[DOCUMENT_PATH_SIZE];   // full path, system bytes; empty = untitled
extern char DocumentTitle[DOCUMENT_TITLE_SIZE]; // display name, cp949; empty = untitled

// The name shown for a document without a file.
extern const char UNTITLED_NAME[]; // "untitled.sem"

// Sets the caption of `window` to " Quillo - (<title>)", "untitled.sem"
// standing for an empty title.
void SetDocumentCaption(WindowHandle window, const char* title);

// Prepares the Open and Save dialogs with `owner` as their owner; once, while
// the main window is created.
void InitFileDialogs(WindowHandle owner);

// The Open and Save dialogs, run from the current path with the two filters
// and the suffix "sem" (Save asks before replacing a file). A confirmed
// choice becomes DocumentPath, its display name DocumentTitle. A choice too
// long for DocumentPath leaves both as they were; the caller reports it as a
// file that cannot be read or written.
enum : int { FILE_CHOICE_CANCELLED = 0, FILE_CHOICE_MADE = 1, FILE_CHOICE_TOO_LONG = 2 };
int ChooseFileToOpen(WindowHandle owner);
int ChooseFileToSave(WindowHandle owner);

// The unsaved-changes prompt: "Save current changes in <title>" with Yes, No
// and Cancel. Yes sends the Save command to owner; a Save that did not write
// the document turns the answer into ANSWER_CANCEL. Returns ANSWER_YES,
// ANSWER_NO or ANSWER_CANCEL.
int AskSaveChanges(WindowHandle owner, const char* title);

// Commands 1 to 4 (New, Open, Save, Save As) of the main window; returns the
// message result: 1 when Save or Save As wrote the document, else 0.
MsgResult RunDocumentCommand(WindowHandle main, int command);

// Reads the document at DocumentPath, as Open and the start-up file do. When
// it reads as damaged and the copy an interrupted save left of it reads
// sound, a box asks whether to open the copy: Yes leaves the copy's lines and
// world in place and sets *fromCopy (the document then counts as modified);
// No reads the damaged document as without a copy. What LoadSemFile returns.
int ReadDocumentOrItsCopy(WindowHandle main, int* fromCopy);

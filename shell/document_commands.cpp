// SPDX-License-Identifier: GPL-3.0-or-later
// The document commands of the "문서" menu, New, Open, Save and Save As, and
// what they share: the document's name (path and display name), the main
// window's caption, the Open and Save dialogs and the unsaved-changes prompt
// (see document_commands.h). Reading and writing a .sem file is document/
// semfile's; emptying the editor and the board is the panels'; the boxes are
// report.cpp's.
//
// Paths are the system's own bytes and go to the file system as they are;
// the display name is cp949 (FileTitleOf), for the caption and the messages.
#include "shell/document_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/user_report.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document/system_text.h"
#include "panels/edit_history.h"
#include "panels/formula_window.h"
#include "panels/handles.h"
#include "panels/ruravezo.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/report.h"

char DocumentPath[DOCUMENT_PATH_SIZE];
char DocumentTitle[DOCUMENT_TITLE_SIZE];

const char UNTITLED_NAME[] = "untitled.sem";

static const char QUILLO_CAPTION[] = "Quillo";
static const char READ_ERROR[] = "Could not read file %s!";
static const char WRITE_ERROR[] = "Could not write file %s!";

// What a dialog may hand back is longer than DocumentPath can hold; the
// dialog gets this much room, so that an overlong choice is seen as such
// and reported rather than taken for a cancel. Linux's PATH_MAX.
constexpr int CHOSEN_PATH_SIZE = 4096;

// The two filters of the Open and Save dialogs.
static const FileFilter SemFilters[] = {
    /* description                            pattern */
    {"RurAvezo Semantics Files (*.sem)",      "*.sem"},
    {"All Files (*.*)",                       "*"},
};

// The dialogs' record, filled once by InitFileDialogs.
struct FileDialogRecord {
    WindowHandle owner;              // the main window
    FileDialogSettings open;             // filters and suffix for Open
    FileDialogSettings save;             // the same, and the prompt before replacing a file
    char refusedTitle[DOCUMENT_TITLE_SIZE]; // display name of the last choice too long to keep
};
static FileDialogRecord FileDialogs;

// A title as shown: the display name, or "untitled.sem" for none.
static const char* ShownTitle(const char* title)
{
    return (title == nullptr || title[0] == '\0') ? UNTITLED_NAME : title;
}

void SetDocumentCaption(WindowHandle window, const char* title)
{
    char caption[DOCUMENT_TITLE_SIZE + 32];
    snprintf(caption, sizeof caption, " %s - (%s)", QUILLO_CAPTION, ShownTitle(title));
    SetWindowCaption(window, caption);
}

void InitFileDialogs(WindowHandle owner)
{
    FileDialogs.owner = owner;
    FileDialogs.open = {SemFilters, 2, "sem", 0};
    FileDialogs.save = {SemFilters, 2, "sem", 1};
    FileDialogs.refusedTitle[0] = '\0';
}

// ---------------------------------------------------------------------------
// The dialogs
// ---------------------------------------------------------------------------

// Runs the open (save = 0) or save dialog from the current path. A choice
// that fits becomes DocumentPath, its display name DocumentTitle. A choice
// too long for DocumentPath leaves both names alone; its display name goes
// to FileDialogs.refusedTitle for the caller's box.
static int ChooseDocumentFile(WindowHandle owner, int save)
{
    char chosen[CHOSEN_PATH_SIZE];
    memcpy(chosen, DocumentPath, sizeof DocumentPath);
    const FileDialogSettings* settings = save ? &FileDialogs.save : &FileDialogs.open;
    if (!ChooseFile(owner, save, settings, chosen, sizeof chosen))
        return FILE_CHOICE_CANCELLED;
    size_t length = strlen(chosen);
    if (length == 0)
        return FILE_CHOICE_CANCELLED;
    if (length >= sizeof DocumentPath) {
        FileTitleOf(chosen, FileDialogs.refusedTitle, DOCUMENT_TITLE_SIZE);
        return FILE_CHOICE_TOO_LONG;
    }
    memcpy(DocumentPath, chosen, length + 1);
    FileTitleOf(DocumentPath, DocumentTitle, DOCUMENT_TITLE_SIZE);
    return FILE_CHOICE_MADE;
}

int ChooseFileToOpen(WindowHandle owner)
{
    return ChooseDocumentFile(owner, 0);
}

int ChooseFileToSave(WindowHandle owner)
{
    return ChooseDocumentFile(owner, 1);
}

// ---------------------------------------------------------------------------
// The prompt
// ---------------------------------------------------------------------------

int AskSaveChanges(WindowHandle owner, const char* title)
{
    char text[DOCUMENT_TITLE_SIZE + 64];
    snprintf(text, sizeof text, "Save current changes in %s", ShownTitle(title));
    int answer = MessageBox(owner, text, QUILLO_CAPTION, BOX_YESNOCANCEL | BOX_ICON_QUESTION);
    if (answer == ANSWER_YES && SendMessage(owner, MSG_COMMAND, CMD_SAVE, 0) == 0)
        answer = ANSWER_CANCEL;
    if (answer != ANSWER_YES && answer != ANSWER_NO)
        answer = ANSWER_CANCEL;
    return answer;
}

// The guard of New, Open and closing: 1 to go on, 0 when the user keeps the
// document (Cancel, or a Yes whose save did not happen). A document without
// unsaved formula edits goes on without asking.
static int MayReplaceDocument(WindowHandle main)
{
    return !DocumentModified || AskSaveChanges(main, DocumentTitle) != ANSWER_CANCEL;
}

// ---------------------------------------------------------------------------
// The commands
// ---------------------------------------------------------------------------

static void ForgetDocumentName()
{
    DocumentPath[0] = '\0';
    DocumentTitle[0] = '\0';
}

// Repaints a panel whole, erasing it first.
static void RepaintPanel(WindowHandle panel)
{
    InvalidateRect(panel, nullptr, 1);
    UpdateWindow(panel);
}

// New: an empty document without a name.
static MsgResult NewDocument(WindowHandle main)
{
    if (!MayReplaceDocument(main))
        return 0;
    ClearFormulaWindow(FormulaWindow);
    ClearWorld(RurAvezoWindow);
    ForgetDocumentName();
    SetDocumentCaption(main, DocumentTitle);
    DocumentModified = 0;
    StartEditHistory();
    return 0;
}

// While a file is being read, the editor's current line still belongs to the
// document being replaced. A save made meanwhile (a damaged file's report asks
// the program to close, and the prompt's Yes saves) must write the lines read,
// not that line in place of the file's first: the editor first takes line 1
// of what was read, then stores it.
static SyncFormulasHook EditorSync; // the program's own hook, while Open reads

static int SyncWhileReading(int request)
{
    if (EditorSync == nullptr)
        return 1;
    if (request == 0)
        EditorSync(1);
    return EditorSync(request);
}

static int ReadSemFile(const char* path)
{
    EditorSync = SetSyncFormulasHook(SyncWhileReading);
    int read = LoadSemFile(RurAvezo, path);
    SetSyncFormulasHook(EditorSync);
    return read;
}

// ---------------------------------------------------------------------------
// The copy an interrupted save left
// ---------------------------------------------------------------------------

// A save into the file itself that was cut short (a crash, a kill) leaves
// the document damaged and the whole text it was writing in a copy (see
// semfile.h, FindSaveCopies). Open offers that copy in place of the damaged
// file; the reports of the reads made to find out are held back meanwhile.
constexpr int MAX_COPIES_TRIED = 8;
constexpr int MAX_HELD_REPORTS = 4;
constexpr int OFFER_BUFFER_SIZE = 512;

// The reports held back while Open finds out whether to offer a copy.
struct HeldReports {
    int count;                                          // reports held, at most MAX_HELD_REPORTS
    int fatal[MAX_HELD_REPORTS];                        // each one's fatal flag
    char text[MAX_HELD_REPORTS][MYERROR_BUFFER_SIZE];   // and its text
};
static HeldReports Held;

static void HoldReport(int fatal, const char* text)
{
    if (Held.count >= MAX_HELD_REPORTS)
        return;
    Held.fatal[Held.count] = fatal;
    snprintf(Held.text[Held.count], sizeof Held.text[0], "%s", text);
    Held.count++;
}

// Reads path with its reports held back; 1 when it read whole and sound.
static int ReadsSound(const char* path)
{
    return ReadSemFile(path) == 1 && LastSemLoadOutcome() == SEM_LOADED;
}

// Reads the document at DocumentPath as Open does. When it reads as damaged
// and an interrupted save left a copy of it that reads sound, the user is
// asked whether to open that copy instead: Yes leaves the copy's lines and
// world in place and sets *fromCopy; No reads the document again, its
// damaged-file report shown as without a copy. Cells that a damaged file's
// cell lines do not reach keep what they held before Open, either way.
int ReadDocumentOrItsCopy(WindowHandle main, int* fromCopy)
{
    *fromCopy = 0;
    char* copies[MAX_COPIES_TRIED];
    int found = FindSaveCopies(DocumentPath, copies, MAX_COPIES_TRIED);
    if (found == 0)
        return ReadSemFile(DocumentPath);
    Cell before[GRID_CELLS];
    memcpy(before, RurAvezo.cells, sizeof before);
    Held.count = 0;
    ReportSink shown = SetReportSink(HoldReport);
    int read = ReadSemFile(DocumentPath);
    int damaged = read == 1 && LastSemLoadOutcome() == SEM_DAMAGED;
    int sound = -1; // the newest copy that reads sound
    for (int i = 0; damaged && sound < 0 && i < found; i++) {
        memcpy(RurAvezo.cells, before, sizeof before);
        if (ReadsSound(copies[i]))
            sound = i;
    }
    SetReportSink(shown);
    for (int i = 0; i < found; i++)
        free(copies[i]);
    if (!damaged) { // the document itself is sound, or could not be read: as without a copy
        for (int i = 0; i < Held.count; i++)
            MyError(Held.fatal[i], "%s", Held.text[i]);
        return read;
    }
    if (sound >= 0) {
        char offer[OFFER_BUFFER_SIZE];
        LoadStringResource(STRING_SAVE_COPY_OFFER, offer, sizeof offer);
        if (MessageBox(main, offer, QUILLO_CAPTION, BOX_YESNO | BOX_ICON_QUESTION) == ANSWER_YES) {
            *fromCopy = 1;
            return 1;
        }
    }
    memcpy(RurAvezo.cells, before, sizeof before);
    return ReadSemFile(DocumentPath);
}

// Open: the chosen file replaces the formula lines and the cells it lists,
// and the edit history starts afresh. A file that cannot be read leaves the
// document as it was, without a name, and its history stays. A damaged file
// for which the copy an interrupted save left is opened instead keeps its
// name and counts as modified: Save writes it, and removes the copy.
static MsgResult OpenDocument(WindowHandle main)
{
    if (!MayReplaceDocument(main))
        return 0;
    int replaced = 0;
    int fromCopy = 0;
    switch (ChooseFileToOpen(main)) {
    case FILE_CHOICE_MADE:
        if (ReadDocumentOrItsCopy(main, &fromCopy) == 0) {
            ShowFileError(main, READ_ERROR, DocumentTitle);
            ForgetDocumentName();
        }
        // Lines read before memory ran out replace the document too.
        replaced = LastSemLoadOutcome() != SEM_CANNOT_OPEN;
        break;
    case FILE_CHOICE_TOO_LONG:
        ShowFileError(main, READ_ERROR, FileDialogs.refusedTitle);
        ForgetDocumentName();
        break;
    default:
        break;
    }
    // Also when nothing was read: the edits the user declined to save are
    // no longer counted as unsaved.
    SetDocumentCaption(main, DocumentTitle);
    DocumentModified = fromCopy;
    if (fromCopy)
        StartUnsavedEditHistory();
    else if (replaced)
        StartEditHistory();
    else
        MarkDocumentSaved();
    RepaintPanel(FormulaWindow);
    RepaintPanel(RurAvezoWindow);
    return 0;
}

// Writes the document to DocumentPath; 1 when written, else the box and 0.
// The safe write keeps whatever file was there when it fails.
static MsgResult WriteDocumentFile(WindowHandle main)
{
    if (SaveSemFile(RurAvezo, DocumentPath) == 1) {
        DocumentModified = 0;
        MarkDocumentSaved();
        return 1;
    }
    ShowFileError(main, WRITE_ERROR, DocumentTitle);
    return 0;
}

// Save As: the chosen name becomes the document's, shown before the write
// and kept even when the write fails. A name too long to keep is reported
// as a file that cannot be written and the document keeps its old name.
static MsgResult SaveDocumentAs(WindowHandle main)
{
    switch (ChooseFileToSave(main)) {
    case FILE_CHOICE_MADE:
        SetDocumentCaption(main, DocumentTitle);
        return WriteDocumentFile(main);
    case FILE_CHOICE_TOO_LONG:
        ShowFileError(main, WRITE_ERROR, FileDialogs.refusedTitle);
        return 0;
    default:
        return 0;
    }
}

// Save: to the document's file, or through Save As for an untitled one.
static MsgResult SaveDocument(WindowHandle main)
{
    if (DocumentPath[0] == '\0')
        return SaveDocumentAs(main);
    return WriteDocumentFile(main);
}

MsgResult RunDocumentCommand(WindowHandle main, int command)
{
    switch (command) {
    case CMD_NEW: return NewDocument(main);
    case CMD_OPEN: return OpenDocument(main);
    case CMD_SAVE: return SaveDocument(main);
    case CMD_SAVE_AS: return SaveDocumentAs(main);
    default: return 0;
    }
}

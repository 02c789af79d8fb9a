// The document's name, the caption, the file dialogs' set-up and the
// unsaved-changes prompt (see commands.h). The commands New, Open, Save and
// Save As are not built yet: RunDocumentCommand answers 0 (nothing written).
#include "document/commands.h"

#include <cstdio>

char DocumentPath[DOCUMENT_PATH_SIZE];
char DocumentTitle[DOCUMENT_TITLE_SIZE];

const char UNTITLED_NAME[] = "untitled.sem";

static const char QUILLO_CAPTION[] = "Quillo";

// The two filters of the Open and Save dialogs.
static const FileFilter SemFilters[] = {
    /* description                            pattern */
    {"RurAvezo Semantics Files (*.sem)",      "*.sem"},
    {"All Files (*.*)",                       "*"},
};

// The dialogs' record, filled once by InitFileDialogs.
struct FileDialogRecord {
    WindowHandle owner;  // the main window
    FileDialogSpec open; // filters and suffix for Open
    FileDialogSpec save; // the same, and the prompt before replacing a file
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
}

int AskSaveChanges(WindowHandle owner, const char* title)
{
    char text[DOCUMENT_TITLE_SIZE + 64];
    snprintf(text, sizeof text, "Save current changes in %s", ShownTitle(title));
    int answer = MessageBox(owner, text, QUILLO_CAPTION, BOX_YESNOCANCEL | BOX_ICON_QUESTION);
    if (answer == ANSWER_YES && SendMessage(owner, MSG_COMMAND, 3, 0) == 0)
        answer = ANSWER_CANCEL;
    if (answer != ANSWER_YES && answer != ANSWER_NO)
        answer = ANSWER_CANCEL;
    return answer;
}

MsgResult RunDocumentCommand(WindowHandle main, int command)
{
    (void)main;
    (void)command;
    return 0;
}

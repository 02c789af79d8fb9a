// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a long inspection. The evaluation polls the watch
// installed here every few thousand steps (core/fast_eval.h). For the first
// half second the poll does nothing, so that a short inspection stays as it
// was: no window, no events handled in the middle of it. After that the
// progress window opens (modal, so that neither the line nor the world can
// change under the inspection) and the pending events are handled every
// PROGRESS_EVENTS_MS, so that the other windows repaint. 취소 makes the poll
// say stop; InspectLine then reports that it stopped, and the inspector shows
// that nothing was inspected.
#include "panels/inspection_progress.h"

#include "core/fast_eval.h"
#include "panels/document_context.h"
#include "panels/handles.h"
#include "platform/platform.h"

static const char PROGRESS_TEXT[] = "\xC1\xB6\xBB\xE7\xC7\xCF\xB0\xED \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9..." /* 조사하고 있습니다... */;
static const char SEARCH_TEXT[] = "\xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB8\xA6 \xC3\xA3\xB0\xED \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9..." /* 토이우주를 찾고 있습니다... */;
static const char CANCEL_TEXT[] = "\xC3\xEB\xBC\xD2" /* 취소 */;

// The inspection being watched.
static struct {
    ProgressHandle window; // the progress window once shown; null before and after
    int eventsAt;          // elapsed milliseconds when the events were last handled
} Progress;

// The watch's poll: opens the window saying `text` after PROGRESS_DELAY_MS,
// keeps the events flowing, and says stop once 취소 has been pressed.
static int PollWithText(int elapsedMs, const char* text)
{
    if (elapsedMs < PROGRESS_DELAY_MS)
        return 0;
    if (Progress.window == nullptr) {
        Progress.window = OpenProgressWindow(MainWindow, text, CANCEL_TEXT);
        Progress.eventsAt = elapsedMs;
    }
    if (elapsedMs - Progress.eventsAt >= PROGRESS_EVENTS_MS) {
        ProcessPendingEvents();
        Progress.eventsAt = elapsedMs;
    }
    return ProgressCancelled(Progress.window);
}

static int PollInspection(int elapsedMs) { return PollWithText(elapsedMs, PROGRESS_TEXT); }
static int PollSearch(int elapsedMs) { return PollWithText(elapsedMs, SEARCH_TEXT); }

// The evaluation ended, finished or stopped: the window goes.
static void InspectionEnded()
{
    if (Progress.window != nullptr)
        CloseProgressWindow(Progress.window);
    Progress.window = nullptr;
    Progress.eventsAt = 0;
}

void InstallInspectionProgress()
{
    DocumentContext().watch = EvaluationWatch{PollInspection, InspectionEnded};
}

const EvaluationWatch* WorldSearchWatch()
{
    static const EvaluationWatch WATCH = {PollSearch, InspectionEnded};
    return &WATCH;
}

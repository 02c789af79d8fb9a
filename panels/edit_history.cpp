// SPDX-License-Identifier: GPL-3.0-or-later
// The document's edit history (see edit_history.h): a list of steps, each the
// document before and after one operation, and the latest state, against
// which the end of each operation is compared.
//
// The history holds the steps that were done (steps[0 .. done)) and, after
// an undo, those that can be redone (steps[done ..]). A new step drops the
// ones that could be redone. `saved` is the value of `done` at which the
// document equals what was last saved, opened or made new. When a new step
// drops the way forward to that state, the state is remembered as lying
// aside from step `saved` (the point where the ways parted), with
// `savedAside` saying whether the dropped way held a step that counts; -1
// once the oldest steps that led to it have gone.
#include "panels/edit_history.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/formula_lines.h"
#include "panels/document_context.h"
#include "panels/editor_model.h"

// The document at one moment.
struct DocumentSnapshot {
    std::vector<std::string> lines; // the lines in use, the current one as CurrentLine holds it
    Cell world[GRID_CELLS];         // the board
    int caretRow;                   // the caret, as CaretRow and CaretColumn
    int caretColumn;
};

struct EditStep {
    DocumentSnapshot before; // with the caret where it stood before the operation
    DocumentSnapshot after;  // with the caret where the operation left it
    int counted;             // 1 when the operation set DocumentModified
    int typing;              // 1 for typed characters, which a following run may join
};

// The history's one state record.
struct EditHistoryRecord {
    std::vector<EditStep> steps; // oldest first
    int done;                    // steps applied; steps[done ..] can be redone
    int saved;                   // `done` at the state last saved, or where the way to it parted; -1 when gone
    int savedAside;              // 1 when the dropped way to the saved state held a step that counts
    int joinable;                // 1 while a further typing step may join steps[done - 1]
    DocumentSnapshot latest;     // the document as the history last saw it
    int depth;                   // nesting of BeginDocumentEdit
    long countedBefore;          // CountedEdits at the outermost BeginDocumentEdit
    int holding;                 // 1 while HoldBoardForEdits stands for the board
    Cell heldWorld[GRID_CELLS];  // the board before the lift, while holding
};
static EditHistoryRecord History;

// ---------------------------------------------------------------------------
// Snapshots
// ---------------------------------------------------------------------------

static DocumentSnapshot TakeSnapshot()
{
    DocumentSnapshot s;
    int count = FormulaLines.count;
    if (count < 1)
        count = 1;
    if (count > MAX_FORMULA_LINES)
        count = MAX_FORMULA_LINES;
    s.lines.reserve((size_t)count);
    for (int i = 0; i < count; i++) {
        const char* text = i == CaretRow ? CurrentLine : FormulaLines.lines[i];
        s.lines.emplace_back(text != nullptr ? text : "");
    }
    std::memcpy(s.world, History.holding ? History.heldWorld : RurAvezo.cells, sizeof s.world);
    s.caretRow = CaretRow;
    s.caretColumn = CaretColumn;
    return s;
}

// Squares compare by what they hold: an empty square's label means nothing.
static int SameWorld(const Cell* a, const Cell* b)
{
    for (int c = 0; c < GRID_CELLS; c++) {
        if (a[c].kind != b[c].kind)
            return 0;
        if (a[c].kind != KIND_EMPTY && a[c].label != b[c].label)
            return 0;
    }
    return 1;
}

// The same document: the same lines and the same board, wherever the caret is.
static int SameDocument(const DocumentSnapshot& a, const DocumentSnapshot& b)
{
    return a.lines == b.lines && SameWorld(a.world, b.world);
}

static long SnapshotBytes(const DocumentSnapshot& s)
{
    long bytes = (long)sizeof s;
    for (const std::string& line : s.lines)
        bytes += (long)sizeof line + (long)line.size();
    return bytes;
}

static long StepBytes(const EditStep& step) { return SnapshotBytes(step.before) + SnapshotBytes(step.after); }

// Puts the document back as `s` holds it. A line that cannot be stored for
// want of memory keeps its old text; the history then takes the document as
// it really is for its latest state.
static void RestoreSnapshot(const DocumentSnapshot& s)
{
    int stored = 1;
    int count = (int)s.lines.size();
    for (int i = 0; i < MAX_FORMULA_LINES; i++) {
        const char* wanted = i < count ? s.lines[(size_t)i].c_str() : "";
        const char* entry = FormulaLines.lines[i] != nullptr ? FormulaLines.lines[i] : "";
        if (std::strcmp(entry, wanted) != 0 && !ReplaceFormulaLine(i, wanted, (int)std::strlen(wanted)))
            stored = 0;
    }
    FormulaLines.count = count;
    CaretRow = s.caretRow >= 0 && s.caretRow < count ? s.caretRow : 0;
    const char* current = FormulaLines.lines[CaretRow];
    size_t n = strnlen(current, MAX_LINE_TEXT);
    std::memcpy(CurrentLine, current, n);
    CurrentLine[n] = 0;
    CaretColumn = s.caretColumn >= 0 ? s.caretColumn : 0;
    std::memcpy(RurAvezo.cells, s.world, sizeof RurAvezo.cells);
    History.latest = stored ? s : TakeSnapshot();
}

// ---------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------

// Drops the oldest steps until the history is within its bounds.
static void KeepWithinBounds()
{
    long bytes = 0;
    for (const EditStep& step : History.steps)
        bytes += StepBytes(step);
    size_t drop = 0;
    while (History.steps.size() - drop > 1 &&
           ((int)(History.steps.size() - drop) > MAX_EDIT_STEPS || bytes > MAX_EDIT_HISTORY_BYTES)) {
        bytes -= StepBytes(History.steps[drop]);
        drop++;
    }
    if (drop == 0)
        return;
    History.steps.erase(History.steps.begin(), History.steps.begin() + (long)drop);
    History.done -= (int)drop;
    if (History.saved >= 0)
        History.saved = History.saved >= (int)drop ? History.saved - (int)drop : -1;
}

// Records the change from the latest state to `now`.
static void AddStep(const DocumentSnapshot& now, int counted, int typing)
{
    // No run goes on over the saved state, nor over where the way to it parted.
    if (History.joinable && typing && History.done > 0 && History.saved != History.done) {
        EditStep& last = History.steps[(size_t)History.done - 1];
        if (last.typing && last.after.lines.size() == now.lines.size() && last.after.caretRow == now.caretRow &&
            History.latest.caretRow == last.after.caretRow && History.latest.caretColumn == last.after.caretColumn) {
            last.after = now;
            last.counted |= counted;
            History.latest = now;
            return;
        }
    }
    if (History.saved > History.done) {
        for (int k = History.done; k < History.saved; k++)
            History.savedAside |= History.steps[(size_t)k].counted;
        History.saved = History.done;
    }
    History.steps.resize((size_t)History.done);
    History.steps.push_back(EditStep{History.latest, now, counted, typing});
    History.done++;
    History.latest = now;
    History.joinable = typing;
    KeepWithinBounds();
}

// ---------------------------------------------------------------------------
// The operations
// ---------------------------------------------------------------------------

void StartEditHistory()
{
    History.steps.clear();
    History.done = 0;
    History.saved = 0;
    History.savedAside = 0;
    History.joinable = 0;
    History.holding = 0;
    History.latest = TakeSnapshot();
}

void StartUnsavedEditHistory()
{
    StartEditHistory();
    History.saved = -1;
}

void MarkDocumentSaved()
{
    DocumentSnapshot now = TakeSnapshot();
    if (!SameDocument(now, History.latest))
        AddStep(now, 0, 0);
    History.saved = History.done;
    History.savedAside = 0;
    History.joinable = 0;
}

void BeginDocumentEdit()
{
    if (History.depth++ > 0)
        return;
    DocumentSnapshot now = TakeSnapshot();
    // A change that came by no bracketed road is kept as a step of its own.
    if (!SameDocument(now, History.latest))
        AddStep(now, 0, 0);
    History.latest.caretRow = now.caretRow;
    History.latest.caretColumn = now.caretColumn;
    History.countedBefore = CountedEdits;
}

void EndDocumentEdit(int kind)
{
    if (History.depth <= 0 || --History.depth > 0)
        return;
    DocumentSnapshot now = TakeSnapshot();
    if (SameDocument(now, History.latest)) {
        // The caret moved, or nothing happened: a typing run stays open only
        // while the caret stays where the run left it.
        History.latest.caretRow = now.caretRow;
        History.latest.caretColumn = now.caretColumn;
        return;
    }
    AddStep(now, CountedEdits != History.countedBefore, kind == EDIT_STEP_TYPING);
}

void HoldBoardForEdits(const Cell* world)
{
    History.holding = world != nullptr;
    if (world != nullptr)
        std::memcpy(History.heldWorld, world, sizeof History.heldWorld);
}

// After a step was undone or redone: the document counts as modified when a
// step that counts lies between it and the state last saved. Once that state
// has left the history, a step that counts sets the flag and another leaves
// it as it was.
static void FollowModifiedFlag(const EditStep& step)
{
    if (History.saved < 0) {
        if (step.counted)
            DocumentModified = 1;
        return;
    }
    int from = History.done < History.saved ? History.done : History.saved;
    int to = History.done < History.saved ? History.saved : History.done;
    int counted = History.savedAside;
    for (int k = from; k < to; k++)
        counted |= History.steps[(size_t)k].counted;
    DocumentModified = counted;
}

int UndoDocumentEdit()
{
    if (History.done <= 0)
        return 0;
    History.done--;
    const EditStep& step = History.steps[(size_t)History.done];
    RestoreSnapshot(step.before);
    History.joinable = 0;
    FollowModifiedFlag(step);
    return 1;
}

int RedoDocumentEdit()
{
    if (History.done >= (int)History.steps.size())
        return 0;
    const EditStep& step = History.steps[(size_t)History.done];
    History.done++;
    RestoreSnapshot(step.after);
    History.joinable = 0;
    FollowModifiedFlag(step);
    return 1;
}

int UndoableSteps() { return History.done; }

int RedoableSteps() { return (int)History.steps.size() - History.done; }

// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector panel, class "ChildInspector": the panel below the formula
// editor where the student checks the line under the caret. It shows which
// line is being inspected, the three questions 문법, 문장 and 참 with a Yes
// and a No radio button each, and the 확인 push button; on 확인 it has the
// line inspected and marks each of the student's answers right ("O.K.") or
// wrong (" X"), or " ?" when nothing was inspected.
//
// The program's own answers never leave InspectCurrentLine: only the
// verdicts (whether each answer agreed) are kept and drawn. The inspection
// itself is core/'s InspectLine; the line's text is the editor's CurrentLine.
#include "panels/inspector.h"

#include <cstdio>
#include <cstring>

#include "core/inspect.h"
#include "core/world.h"
#include "panels/document_context.h"
#include "panels/editor_model.h"
#include "panels/font.h"
#include "panels/handles.h"
#include "panels/messages.h"

// The mark drawn for each verdict, with exactly this many characters.
struct VerdictMark {
    const char* text;
    int length;
};
static const VerdictMark VerdictMarks[3] = {
    /* text    length     verdict */
    {" X",     2},     /* VERDICT_DIFFERS */
    {"O.K.",   4},     /* VERDICT_MATCHES */
    {" ?",     2},     /* VERDICT_NONE */
};

constexpr int QUESTIONS = 3;       // 문법, 문장, 참, in the order of InspectionResult
constexpr int TRUTH_QUESTION = 2;  // 참
constexpr int ANSWER_BUTTONS = 6;  // question q owns ids 2q (Yes) and 2q + 1 (No)
constexpr int CONFIRM_ID = 6;      // the 확인 button
constexpr int HEADER_CAPACITY = 56;

// The panel's one state record.
struct InspectorStateRecord {
    int clientWidth;                            // client width from the latest MSG_SIZE
    int leftEdge;                               // x0 of the centred block, from MSG_SIZE and MSG_PAINT
    int markEdge;                               // the x0 the marks on show were drawn at
    int lineNumber;                             // 1-based line number last received; 0 at start
    int cellWidth;                              // average character width of the panel font
    int cellHeight;                             // cell height of the panel font
    char headerText[HEADER_CAPACITY];           // "%d번째 행을 조사중입니다." of lineNumber
    WindowHandle answerButtons[ANSWER_BUTTONS]; // the radio buttons, ids 0 to 5
    WindowHandle confirmButton;                 // 확인, id 6
    int answers[QUESTIONS];                     // the student's ticks: 1 Yes, 0 No
    int verdicts[QUESTIONS];                    // VERDICT_* per question
    char inspectedLine[LINE_BUFFER_SIZE];       // the text the verdicts are about
    Cell inspectedWorld[GRID_CELLS];            // the world they are about
};
static InspectorStateRecord InspectorState = {
    0, 0, 0, 0, 0, 0, "", {}, nullptr, {0, 0, 0}, {VERDICT_NONE, VERDICT_NONE, VERDICT_NONE}, "", {},
};

// "%d번째 행을 조사중입니다." : which line the panel inspects.
static const char HEADER_FORMAT[] =
    "%d\xB9\xF8\xC2\xB0 \xC7\xE0\xC0\xBB \xC1\xB6\xBB\xE7\xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9."; /* 번째 행을 조사중입니다. */
// The rule under the header: its first L - 1 characters are drawn.
static const char RULE_TEXT[] = "_____________________________"; // 29 underscores
static const int RULE_LENGTH = (int)sizeof RULE_TEXT - 1;
static const char COLUMN_HEADS[] = "Yes   No    \xB0\xE1\xB0\xFA"; /* Yes   No    결과 */
static const char CONFIRM_TEXT[] = "\xC8\xAE\xC0\xCE";        /* 확인 */

// The painted texts and the buttons, in cells of the panel font relative to
// (x0, 0). A button's width is in cells; its height is one cell.
struct RowLabel {
    const char* text;
    int length;
    int row; // y in cells
};
static const RowLabel RowLabels[QUESTIONS] = {
    /* text                          length  row      question */
    {"\xB9\xAE\xB9\xFD", 4, 5},   /* 문법: is it well formed? */
    {"\xB9\xAE\xC0\xE5", 4, 7},   /* 문장: is it a sentence? */
    {"\xC2\xFC", 2, 9},           /* 참: is it true in the world? */
};
constexpr int HEADER_ROW = 1;        // header at y = ch
constexpr int RULE_DROP = 4;         // the rule 4 pixels below the header's top
constexpr int HEADS_ROW = 3;         // column heads at y = 3 ch
constexpr int HEADS_COLUMN = 7;      // column heads at x0 + 7 cw
constexpr int YES_COLUMN = 7;        // Yes buttons under "Ye"
constexpr int NO_COLUMN = 13;        // No buttons under "No"
constexpr int MARK_COLUMN = 19;      // verdict marks under "결과"
constexpr int MARK_COLUMN_END = 23;  // right edge of the verdict column
constexpr int FIRST_ANSWER_ROW = 5;  // question q at row 5 + 2q
constexpr int ANSWER_ROWS_END = 10;  // bottom of the verdict column, in cells
constexpr int BUTTON_CELLS = 2;      // answer buttons are 2 cells wide
constexpr int CONFIRM_CELLS = 9;     // 확인 is 9 cells wide, 11/4 cells high

// Writes the header for the stored line number; returns its length L.
static int FormatHeader() {
    int length = std::snprintf(InspectorState.headerText, HEADER_CAPACITY, HEADER_FORMAT,
                               InspectorState.lineNumber);
    if (length < 0) length = 0;
    if (length >= HEADER_CAPACITY) length = HEADER_CAPACITY - 1;
    return length;
}

// x0 = (W - (L + 6) cw) / 2, truncating toward zero; negative in a narrow panel.
static int ComputeLeftEdge(int headerLength) {
    return (InspectorState.clientWidth - (headerLength + 6) * InspectorState.cellWidth) / 2;
}

// The answer button of question q: Yes (id 2q) or No (id 2q + 1).
static int YesButtonId(int question) { return 2 * question; }
static int NoButtonId(int question) { return 2 * question + 1; }

// Puts the check marks of question q where its answer says: the chosen button
// first, then its partner cleared.
static void ShowAnswer(int question) {
    WindowHandle yes = InspectorState.answerButtons[YesButtonId(question)];
    WindowHandle no = InspectorState.answerButtons[NoButtonId(question)];
    if (InspectorState.answers[question] == 1) {
        SetButtonCheck(yes, 1);
        SetButtonCheck(no, 0);
    } else {
        SetButtonCheck(no, 1);
        SetButtonCheck(yes, 0);
    }
}

// Runs InspectLine on CurrentLine and compares its answers with the
// student's. Returns 1 with every verdict set, or 0 (the reason has been
// reported) with the verdicts untouched.
static int InspectCurrentLine(int verdicts[QUESTIONS], const int answers[QUESTIONS]) {
    InspectionResult result;
    if (!InspectLine(DocumentContext(), CurrentLine, &result)) return 0;
    const int found[QUESTIONS] = {result.wellFormed, result.sentence, result.isTrue};
    for (int i = 0; i < QUESTIONS; i++)
        verdicts[i] = answers[i] == found[i] ? VERDICT_MATCHES : VERDICT_DIFFERS;
    return 1;
}

// What a screen reader says of the panel: the line, then each question with
// the answer ticked and its mark, "1번째 행을 조사중입니다. 문법: Yes, 맞음. 문장:
// No, 틀림. 참: No, 확인 전."
static void ReportQuestions(WindowHandle window) {
    static const char* const MARK_WORDS[3] = {
        "\xC6\xB2\xB8\xB2",         /* VERDICT_DIFFERS: 틀림 */
        "\xB8\xC2\xC0\xBD",         /* VERDICT_MATCHES: 맞음 */
        "\xC8\xAE\xC0\xCE \xC0\xFC", /* VERDICT_NONE: 확인 전 */
    };
    char report[256];
    int used = std::snprintf(report, sizeof report, "%s", InspectorState.headerText);
    for (int q = 0; q < QUESTIONS && used > 0 && used < (int)sizeof report; q++)
        used += std::snprintf(report + used, sizeof report - (size_t)used, " %.*s: %s, %s.", RowLabels[q].length,
                              RowLabels[q].text, InspectorState.answers[q] ? "Yes" : "No",
                              MARK_WORDS[InspectorState.verdicts[q]]);
    SetAccessibleDescription(window, report);
}

// Each answer button's name for a screen reader: its question and its
// column, "문법 Yes" (its own text never shows).
static void NameAnswerButtons() {
    for (int id = 0; id < ANSWER_BUTTONS; id++) {
        char name[32];
        const RowLabel& label = RowLabels[id / 2];
        std::snprintf(name, sizeof name, "%.*s %s", label.length, label.text, id % 2 == 0 ? "Yes" : "No");
        SetAccessibleName(InspectorState.answerButtons[id], name);
    }
}

static void WithdrawVerdicts() {
    for (int i = 0; i < QUESTIONS; i++) InspectorState.verdicts[i] = VERDICT_NONE;
}

// The verdict column of the block whose left edge is x0.
static Rect VerdictColumn(int x0) {
    const int cw = InspectorState.cellWidth, ch = InspectorState.cellHeight;
    return Rect{x0 + MARK_COLUMN * cw, FIRST_ANSWER_ROW * ch, x0 + MARK_COLUMN_END * cw, ANSWER_ROWS_END * ch};
}

// Repaints the verdict column at once. A longer or shorter header moves the
// block's left edge (by half a cell for a digit more or less) while the
// marks stay where they were drawn until they are painted again: the marks
// on show are erased where they stand, and the new ones drawn where the
// paint puts them, so that no cell of an old mark is left beside a new one.
static void RepaintVerdicts(WindowHandle window) {
    Rect shown = VerdictColumn(InspectorState.markEdge);
    Rect next = VerdictColumn(ComputeLeftEdge((int)std::strlen(InspectorState.headerText)));
    InvalidateRect(window, &shown, 1);
    InvalidateRect(window, &next, 1);
    UpdateWindow(window);
}

// Resets the record, measures the panel font and creates the seven buttons (placed by MSG_SIZE).
static void OnCreate(WindowHandle window) {
    // A new panel starts afresh: line 0, every answer No, every verdict " ?".
    InspectorState = InspectorStateRecord{};
    WithdrawVerdicts();
    DrawContext dc = GetDrawContext(window);
    FontHandle font = MakePanelFont(dc);
    SelectFont(dc, font);
    TextMetrics metrics;
    GetTextMetrics(dc, &metrics);
    InspectorState.cellWidth = metrics.averageCharWidth;
    InspectorState.cellHeight = metrics.height;
    // The text "1" never shows: a two-cell button has room for its circle only.
    for (int id = 0; id < ANSWER_BUTTONS; id++)
        InspectorState.answerButtons[id] = CreateButton(window, id, BUTTON_RADIO, "1");
    InspectorState.confirmButton = CreateButton(window, CONFIRM_ID, BUTTON_PUSH, CONFIRM_TEXT);
    NameAnswerButtons();
    SetAccessibleName(window, "\xB0\xCB\xBB\xE7\xB1\xE2" /* 검사기 */);
    SelectFont(dc, nullptr);
    DeleteFont(font);
    ReleaseDrawContext(window, dc);
}

// Centres the block in the new width and moves the buttons there, restoring
// the check marks from the answers.
static void OnSize(WindowHandle window, LParam lParam) {
    const int cw = InspectorState.cellWidth, ch = InspectorState.cellHeight;
    InspectorState.clientWidth = LowWord((uintptr_t)lParam);
    int headerLength = FormatHeader();
    int x0 = ComputeLeftEdge(headerLength);
    InspectorState.leftEdge = x0;
    for (int i = 0; i < ANSWER_BUTTONS; i++) {
        int column = (i % 2) * (NO_COLUMN - YES_COLUMN) + YES_COLUMN;
        int row = (i / 2) * 2 + FIRST_ANSWER_ROW;
        MoveWindow(InspectorState.answerButtons[i], x0 + column * cw, row * ch, BUTTON_CELLS * cw, ch, 1);
        if (i < QUESTIONS) ShowAnswer(i);
    }
    MoveWindow(InspectorState.confirmButton, x0 + (headerLength + 2) * cw, (15 * ch) / 2,
               CONFIRM_CELLS * cw, (11 * ch) / 4, 1);
    ReportQuestions(window);
}

// Draws the header opaque, then the rule, heads, labels and marks transparent.
static void OnPaint(WindowHandle window) {
    const int cw = InspectorState.cellWidth, ch = InspectorState.cellHeight;
    Rect paintRect;
    DrawContext dc = BeginPaint(window, &paintRect);
    FontHandle font = MakePanelFont(dc);
    SelectFont(dc, font);
    int headerLength = (int)std::strlen(InspectorState.headerText);
    int x0 = ComputeLeftEdge(headerLength);
    InspectorState.leftEdge = x0;
    DrawText(dc, x0, HEADER_ROW * ch, InspectorState.headerText, headerLength);
    SetBackgroundMode(dc, BACKGROUND_TRANSPARENT);
    int ruleLength = headerLength - 1;
    if (ruleLength > RULE_LENGTH) ruleLength = RULE_LENGTH; // never past the underscores
    if (ruleLength > 0) DrawText(dc, x0, HEADER_ROW * ch + RULE_DROP, RULE_TEXT, ruleLength);
    DrawText(dc, x0 + HEADS_COLUMN * cw, HEADS_ROW * ch, COLUMN_HEADS, (int)sizeof COLUMN_HEADS - 1);
    for (int q = 0; q < QUESTIONS; q++)
        DrawText(dc, x0, RowLabels[q].row * ch, RowLabels[q].text, RowLabels[q].length);
    for (int q = 0; q < QUESTIONS; q++) {
        const VerdictMark& mark = VerdictMarks[InspectorState.verdicts[q]];
        DrawText(dc, x0 + MARK_COLUMN * cw, (FIRST_ANSWER_ROW + 2 * q) * ch, mark.text, mark.length);
    }
    // The marks on show stand at this edge once the whole column was painted
    // (a paint of the header alone leaves them where they were).
    Rect column = VerdictColumn(x0);
    if (paintRect.left <= column.left && paintRect.top <= column.top && paintRect.right >= column.right &&
        paintRect.bottom >= column.bottom)
        InspectorState.markEdge = x0;
    SelectFont(dc, nullptr);
    DeleteFont(font);
    EndPaint(window, dc);
}

// The editor's current line changed: redraw only the header and its rule.
static void OnCurrentLine(WindowHandle window, WParam wParam) {
    InspectorState.lineNumber = (int)wParam;
    FormatHeader();
    ReportQuestions(window);
    const int ch = InspectorState.cellHeight;
    Rect header = {0, HEADER_ROW * ch, InspectorState.clientWidth, HEADS_ROW * ch};
    InvalidateRect(window, &header, 1);
    UpdateWindow(window);
}

// What the verdicts are about: the line's text and the world, as inspected.
static void RememberInspected() {
    std::memcpy(InspectorState.inspectedLine, CurrentLine, sizeof InspectorState.inspectedLine);
    std::memcpy(InspectorState.inspectedWorld, RurAvezo.cells, sizeof InspectorState.inspectedWorld);
}

// 확인: inspect, and on success hand the focus back to the editor.
static void OnConfirm() {
    if (InspectCurrentLine(InspectorState.verdicts, InspectorState.answers)) {
        RememberInspected();
        // A fatal report during the inspection may have closed the program.
        if (FormulaWindow && IsWindow(FormulaWindow)) SetFocus(FormulaWindow);
    } else {
        WithdrawVerdicts();
    }
}

// An answer button: record the tick and withdraw every verdict.
static void OnAnswer(int id) {
    WithdrawVerdicts();
    SetButtonCheck(InspectorState.answerButtons[id], 1);
    InspectorState.answers[id / 2] = id % 2 == 0 ? 1 : 0;
    int partner = id % 2 == 0 ? id + 1 : id - 1;
    SetButtonCheck(InspectorState.answerButtons[partner], 0);
}

static void OnCommand(WindowHandle window, WParam wParam) {
    int id = LowWord(wParam);
    if (id == CONFIRM_ID) OnConfirm();
    else if (id >= 0 && id < ANSWER_BUTTONS) OnAnswer(id);
    // The panel finishes even when a fatal report has destroyed it meanwhile.
    if (IsWindow(window)) {
        RepaintVerdicts(window);
        ReportQuestions(window);
    }
}

// The focus given to the panel goes on to its first answer button.
static void OnSetFocus() {
    if (InspectorState.answerButtons[0]) SetFocus(InspectorState.answerButtons[0]);
}

MsgResult InspectorWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
    case MSG_CREATE: OnCreate(window); return 0;
    case MSG_SIZE: OnSize(window, lParam); return 0;
    case MSG_SETFOCUS: OnSetFocus(); return 0;
    case MSG_PAINT: OnPaint(window); return 0;
    case MSG_COMMAND: OnCommand(window, wParam); return 0;
    case MSG_CURRENT_LINE: OnCurrentLine(window, wParam); return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

int InspectorHoldsFocus(WindowHandle focus) {
    if (!focus) return 0;
    for (WindowHandle button : InspectorState.answerButtons)
        if (button == focus) return 1;
    return focus == InspectorState.confirmButton;
}

int InspectorVerdict(int question) {
    if (question < 0 || question >= QUESTIONS) return VERDICT_NONE;
    return InspectorState.verdicts[question];
}

// Cells compare by what the world holds: an empty cell's label means nothing.
static int SameWorld(const Cell* a, const Cell* b) {
    for (int c = 0; c < GRID_CELLS; c++) {
        if (a[c].kind != b[c].kind) return 0;
        if (a[c].kind != KIND_EMPTY && a[c].label != b[c].label) return 0;
    }
    return 1;
}

int InspectorMarkedTruth(const char* line, int* answer) {
    if (InspectorState.verdicts[TRUTH_QUESTION] == VERDICT_NONE) return 0;
    if (std::strcmp(line, InspectorState.inspectedLine) != 0) return 0;
    if (!SameWorld(InspectorState.inspectedWorld, RurAvezo.cells)) return 0;
    *answer = InspectorState.answers[TRUTH_QUESTION];
    return 1;
}

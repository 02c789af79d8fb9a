// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation game's window, class "QuilloGame": a window of its own,
// owned by the main window and placed beside it. From the top it shows the
// sentence, the history of the game (the child "GameHistory", scrolled to
// its latest step), what is to be done now, and the buttons 되돌리기 (take
// back the student's last choice), 처음부터 (choose the claim again) and
// 닫기 (end the game).
//
// The game first asks for the claim, the student's 참 answer preselected.
// Then each choice that falls to the student is made by a click: on one of
// the two boxes of parts shown here, or on an object of the main window's
// board, which the game holds meanwhile (SetBoardChooser) and on which it
// marks the chosen objects with their variables' letters. Keys work for the
// boxes: 1 and 2 choose one, the arrows move the selection and Enter or
// Space chooses it; Backspace takes back, Escape closes. Quillo moves at
// once whenever it is its turn. The rules, Quillo's strategy and every text
// of the history are the engine's (core/game.h); this file only shows them
// and passes the student's choices on.
//
// The editor keeps its line (LockFormulaLine) and the board its world while
// the window is open; its MSG_DESTROY gives both back.
#include "panels/game_window.h"

#include <cstring>
#include <string>
#include <vector>

#include "text/cp949.h"
#include "core/game.h"
#include "core/symbols.h"
#include "panels/font.h"
#include "panels/formula_window.h"
#include "panels/handles.h"
#include "panels/messages.h"
#include "panels/ruravezo.h"

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

static const char CAPTION[] = "Quillo - \xC6\xF2\xB0\xA1 \xB0\xD4\xC0\xD3" /* Quillo - 평가 게임 */;
static const char SENTENCE_LABEL[] = "\xB9\xAE\xC0\xE5: " /* 문장:  */;
static const char CLAIM_PROMPT[] = "\xC0\xCC \xB9\xAE\xC0\xE5\xBF\xA1 \xB4\xEB\xC7\xD8 \xB9\xAB\xBE\xF9\xC0\xBB \xC1\xD6\xC0\xE5\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE? \xC8\xAE\xC0\xCE\xBF\xA1\xBC\xAD \xB4\xE4\xC7\xD1 \xC2\xCA\xC0\xBB \xB9\xCC\xB8\xAE \xB0\xF1\xB6\xF3 \xB5\xCE\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9." /* 이 문장에 대해 무엇을 주장하시겠습니까? 확인에서 답한 쪽을 미리 골라 두었습니다. */;
static const char CLAIM_TRUE[] = "\xC0\xCC \xB9\xAE\xC0\xE5\xC0\xBA \xC2\xFC\xC0\xCC\xB4\xD9" /* 이 문장은 참이다 */;
static const char CLAIM_FALSE[] = "\xC0\xCC \xB9\xAE\xC0\xE5\xC0\xBA \xB0\xC5\xC1\xFE\xC0\xCC\xB4\xD9" /* 이 문장은 거짓이다 */;
static const char BOX_KEYS_HINT[] = "\xBB\xF3\xC0\xDA\xB8\xA6 \xB4\xA9\xB8\xA3\xB0\xC5\xB3\xAA, 1\xA1\xA4" "2 \xB1\xDB\xBC\xE8 \xB6\xC7\xB4\xC2 \xA1\xE8\xA1\xE9\xBF\xCD Enter\xB7\xCE \xB0\xED\xB8\xA3\xBC\xBC\xBF\xE4." /* 상자를 누르거나, 1·2 글쇠 또는 ↑↓와 Enter로 고르세요. */;
static const char OBJECT_HINT[] = "\xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xC0\xC7 \xC6\xC7\xBF\xA1\xBC\xAD \xB5\xB5\xC7\xFC\xC0\xBB \xB4\xA9\xB8\xA3\xBC\xBC\xBF\xE4." /* 토이우주의 판에서 도형을 누르세요. */;
static const char FORMULA_LABEL[] = "\xC1\xF6\xB1\xDD \xBD\xC4: " /* 지금 식:  */;
static const char CLAIMS_STUDENT_TRUE[] = "\xC1\xD6\xC0\xE5: \xC7\xD0\xBB\xFD\xC0\xBA \xC2\xFC, Quillo\xB4\xC2 \xB0\xC5\xC1\xFE" /* 주장: 학생은 참, Quillo는 거짓 */;
static const char CLAIMS_QUILLO_TRUE[] = "\xC1\xD6\xC0\xE5: Quillo\xB4\xC2 \xC2\xFC, \xC7\xD0\xBB\xFD\xC0\xBA \xB0\xC5\xC1\xFE" /* 주장: Quillo는 참, 학생은 거짓 */;
static const char STUDENT_WON[] = "\xC7\xD0\xBB\xFD\xC0\xCC \xC0\xCC\xB0\xE5\xBD\xC0\xB4\xCF\xB4\xD9!" /* 학생이 이겼습니다! */;
static const char QUILLO_WON[] = "Quillo\xB0\xA1 \xC0\xCC\xB0\xE5\xBD\xC0\xB4\xCF\xB4\xD9." /* Quillo가 이겼습니다. */;
static const char TAKE_BACK_OFFER[] =
    "\xB5\xC7\xB5\xB9\xB8\xAE\xB1\xE2\xB8\xA6 \xB4\xA9\xB8\xA3\xB8\xE9 \xC7\xD0\xBB\xFD\xC0\xC7 \xB8\xB6\xC1\xF6\xB8\xB7 \xBC\xB1\xC5\xC3\xC0\xBB \xB5\xC7\xB5\xB9\xB8\xAE\xB0\xED \xB4\xD9\xBD\xC3 \xC7\xD8 \xBA\xBC \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9." /* 되돌리기를 누르면 학생의 마지막 선택을 되돌리고 다시 해 볼 수 있습니다. */;
static const char RESTART_OFFER[] = "\xC3\xB3\xC0\xBD\xBA\xCE\xC5\xCD\xB8\xA6 \xB4\xA9\xB8\xA3\xB8\xE9 \xC1\xD6\xC0\xE5\xC0\xBB \xB4\xD9\xBD\xC3 \xB0\xF1\xB6\xF3 \xBB\xF5\xB7\xCE \xBD\xC3\xC0\xDB\xC7\xD5\xB4\xCF\xB4\xD9." /* 처음부터를 누르면 주장을 다시 골라 새로 시작합니다. */;
// The game's rules, shown before it starts.
static const char* const INTRODUCTION[] = {
    "\xC7\xD0\xBB\xFD\xC0\xBA \xC0\xCC \xB9\xAE\xC0\xE5\xBF\xA1 \xB4\xEB\xC7\xD1 \xC1\xD6\xC0\xE5\xC0\xBB \xC1\xF6\xC5\xB0\xB0\xED, Quillo\xB4\xC2 \xB9\xDD\xB4\xEB\xC2\xCA \xC1\xD6\xC0\xE5\xC0\xBB \xC1\xF6\xC5\xB5\xB4\xCF\xB4\xD9." /* 학생은 이 문장에 대한 주장을 지키고, Quillo는 반대쪽 주장을 지킵니다. */,
    "\xC7\xD1 \xB0\xC9\xC0\xBD\xB8\xB6\xB4\xD9 \xC1\xF6\xB1\xDD \xBD\xC4\xC0\xC7 \xC1\xD6\xB5\xC8 \xBF\xAC\xB0\xE1\xBB\xE7\xB8\xA6 \xBA\xBE\xB4\xCF\xB4\xD9. \xA1\xAD" "A\xC0\xCC\xB8\xE9 \xB5\xCE \xC1\xD6\xC0\xE5\xC0\xCC \xB5\xDA\xB9\xD9\xB2\xEE\xB0\xED A\xB7\xCE \xB3\xD1\xBE\xEE\xB0\xA9\xB4\xCF\xB4\xD9." /* 한 걸음마다 지금 식의 주된 연결사를 봅니다. ∼A이면 두 주장이 뒤바뀌고 A로 넘어갑니다. */,
    "A \xA1\xFC B\xBF\xCD \xA2\xA3x A\xBF\xA1\xBC\xAD\xB4\xC2 \xB0\xC5\xC1\xFE\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xCF\xB4\xC2 \xC2\xCA\xC0\xCC, A \xA1\xFD B\xBF\xCD \xA2\xA4x A\xBF\xA1\xBC\xAD\xB4\xC2 \xC2\xFC\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xCF\xB4\xC2 \xC2\xCA\xC0\xCC \xBA\xCE\xBA\xD0\xC0\xCC\xB3\xAA x\xB0\xA1 \xB5\xC9 \xB4\xEB\xBB\xF3\xC0\xBB \xB0\xED\xB8\xA8\xB4\xCF\xB4\xD9." /* A ∧ B와 ∀x A에서는 거짓이라고 주장하는 쪽이, A ∨ B와 ∃x A에서는 참이라고 주장하는 쪽이 부분이나 x가 될 대상을 고릅니다. */,
    "A \xA1\xE6 B\xB4\xC2 \xA1\xAD" "A \xA1\xFD B\xB7\xCE, A \xA1\xEA B\xB4\xC2 (A \xA1\xE6 B) \xA1\xFC (B \xA1\xE6 A)\xB7\xCE \xB9\xD9\xB2\xD9\xBE\xEE \xC7\xD5\xB4\xCF\xB4\xD9." /* A → B는 ∼A ∨ B로, A ↔ B는 (A → B) ∧ (B → A)로 바꾸어 합니다. */,
    "\xBF\xF8\xC0\xDA\xBD\xC4\xBF\xA1 \xC0\xCC\xB8\xA3\xB8\xE9 \xB1\xD7 \xBD\xC4\xBF\xA1 \xB4\xEB\xC7\xD1 \xC1\xD6\xC0\xE5\xC0\xCC \xB8\xC2\xB4\xC2 \xC2\xCA\xC0\xCC \xC0\xCC\xB1\xE9\xB4\xCF\xB4\xD9. \xB4\xEB\xBB\xF3\xC0\xBA \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xC0\xC7 \xC6\xC7\xBF\xA1\xBC\xAD \xB5\xB5\xC7\xFC\xC0\xBB \xB4\xAD\xB7\xAF \xB0\xED\xB8\xA8\xB4\xCF\xB4\xD9." /* 원자식에 이르면 그 식에 대한 주장이 맞는 쪽이 이깁니다. 대상은 토이우주의 판에서 도형을 눌러 고릅니다. */,
};
static const char START_STOPPED[] = "\xC6\xF2\xB0\xA1\xB8\xA6 \xC1\xDF\xB4\xDC\xC7\xDF\xC0\xB8\xB9\xC7\xB7\xCE \xB0\xD4\xC0\xD3\xC0\xBB \xBD\xC3\xC0\xDB\xC7\xCF\xC1\xF6 \xBE\xCA\xBE\xD2\xBD\xC0\xB4\xCF\xB4\xD9." /* 평가를 중단했으므로 게임을 시작하지 않았습니다. */;
static const char MOVE_STOPPED[] = "Quillo\xB0\xA1 \xB0\xED\xB8\xA3\xB4\xC2 \xB0\xCD\xC0\xBB \xC1\xDF\xB4\xDC\xC7\xDF\xC0\xB8\xB9\xC7\xB7\xCE \xC7\xD0\xBB\xFD\xC0\xC7 \xB8\xB6\xC1\xF6\xB8\xB7 \xBC\xB1\xC5\xC3\xC0\xBB \xB5\xC7\xB5\xB9\xB7\xC8\xBD\xC0\xB4\xCF\xB4\xD9." /* Quillo가 고르는 것을 중단했으므로 학생의 마지막 선택을 되돌렸습니다. */;
static const char BOX_CAPTION[] = "Quillo";
static const char BULLET[] = " \xA1\xA4" /*  · */;
static const char ELLIPSIS[] = "\xA1\xA6" /* … */;
static const char TAKE_BACK_TEXT[] = "\xB5\xC7\xB5\xB9\xB8\xAE\xB1\xE2" /* 되돌리기 */;
static const char RESTART_TEXT[] = "\xC3\xB3\xC0\xBD\xBA\xCE\xC5\xCD" /* 처음부터 */;
static const char CLOSE_TEXT[] = "\xB4\xDD\xB1\xE2" /* 닫기 */;

// ---------------------------------------------------------------------------
// Geometry, in client pixels
// ---------------------------------------------------------------------------

constexpr int MARGIN = 8;            // around the window's contents
constexpr int GAP = 6;               // between its parts
constexpr int SENTENCE_ROWS = 3;     // rows kept for the sentence at the top, at the least
constexpr int HISTORY_MIN_ROWS = 4;  // rows a long sentence leaves the history
constexpr int NOW_ROWS = 15;         // rows kept for what is to be done now
constexpr int BUTTON_HEIGHT = 24;
constexpr int BOX_PADDING = 4;       // pixels between a box's frame and its text
constexpr int BOX_KEY_CELLS = 3;     // "1  " before a box's text
constexpr int HISTORY_PADDING = 4;   // pixels left of the history's text
constexpr int SCROLL_ALLOWANCE = 20; // the history wraps as if its scroll bar were always shown
constexpr int WINDOW_GAP = 8;        // between the main window and this one
constexpr int STEP_NUMBER_CELLS = 4; // "12. " before a step of the history

// The colours of the texts.
constexpr Colour BLACK = MakeColour(0, 0, 0);
constexpr Colour STUDENT_COLOUR = MakeColour(0, 0, 160);  // the student's choices
constexpr Colour QUILLO_COLOUR = MakeColour(160, 0, 0);   // Quillo's choices
constexpr Colour TURN_COLOUR = MakeColour(90, 90, 90);    // whose turn it is
constexpr Colour HINT_COLOUR = MakeColour(90, 90, 90);    // how to choose

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// One line as drawn: its text, colour and weight.
struct ShownLine {
    std::string text;
    Colour colour;
    int bold;
};

// A box the student may click: its rectangle and its lines.
struct ChoiceBox {
    Rect rect;
    std::vector<std::string> lines;
};

enum Stage : int {
    STAGE_CLAIM, // the student chooses the claim
    STAGE_PLAY,  // the game is in play or over
};

// The game window's one state record (one game at a time).
struct GameWindowRecord {
    WindowHandle window;
    WindowHandle history;
    WindowHandle takeBack, restart, close;
    int cellWidth, cellHeight;          // the panel font's cell
    int clientWidth, clientHeight;      // from the latest MSG_SIZE
    std::string line;                   // the sentence, as the editor holds it
    int answer;                         // the student's 참 answer: the claim preselected
    Stage stage;
    int selected;                       // the box the keys have selected
    std::vector<ChoiceBox> boxes;       // two while the student chooses a claim or a part
    std::vector<ShownLine> nowLines;    // what is to be done now, above the boxes
    int hintBelowBoxes;                 // the boxes' key hint is shown under them
    EvaluationGame game{DocumentContext()}; // in the document's context
};
static GameWindowRecord Game;

// The history's state record: the lines of every step, wrapped.
struct HistoryRecord {
    int clientHeight;               // from the latest MSG_SIZE
    int wrapCells;                  // the text's width in cells, set by the game window
    std::vector<GameStep> steps;    // as the engine gave them
    int numbered;                   // the steps are numbered (the game's), else bulleted (the rules)
    std::vector<ShownLine> lines;   // the steps wrapped
    int topLine;                    // the line on the first row: the scroll position
    int scrollMax;
};
static HistoryRecord History;

// What the window was made with (MSG_CREATE's parameter).
struct GameStart {
    const char* line;
    int answer;
};

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

// The length in bytes of the character at `at` of text: 2 for a two-byte
// character, else 1. In the panel font every byte takes one cell.
static int CharLength(const std::string& text, size_t at)
{
    unsigned char b = (unsigned char)text[at];
    unsigned char next = at + 1 < text.size() ? (unsigned char)text[at + 1] : 0;
    return IsDoubleByteChar(b, next) ? 2 : 1;
}

// Cuts one paragraph into lines of at most `cells` cells, after a space where
// one falls on the line, else between two characters; the continuation
// lines begin with `indent` spaces.
static void WrapParagraph(const std::string& text, int cells, int indent, std::vector<std::string>* out)
{
    size_t at = 0;
    bool first = true;
    while (true) {
        std::string prefix = first ? std::string() : std::string((size_t)indent, ' ');
        int room = cells - (int)prefix.size();
        if (room < 2)
            room = 2;
        if ((int)(text.size() - at) <= room) {
            out->push_back(prefix + text.substr(at));
            return;
        }
        size_t end = at, lastSpace = std::string::npos;
        while (end < text.size() && (int)(end - at) + CharLength(text, end) <= room) {
            if (text[end] == ' ')
                lastSpace = end;
            end += (size_t)CharLength(text, end);
        }
        size_t cut = (lastSpace != std::string::npos && lastSpace > at) ? lastSpace : end;
        out->push_back(prefix + text.substr(at, cut - at));
        at = cut;
        while (at < text.size() && text[at] == ' ')
            at++;
        first = false;
        if (at >= text.size())
            return;
    }
}

// The text in lines of at most `cells` cells; "\n" starts a new paragraph.
static std::vector<std::string> WrapText(const std::string& text, int cells, int indent = 0)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        WrapParagraph(paragraph, cells, indent, &lines);
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// Adds `text`, wrapped to the window's width, to the lines shown now.
static void AddNowText(const std::string& text, Colour colour, int bold)
{
    int cells = (Game.clientWidth - 2 * MARGIN) / Game.cellWidth;
    for (const std::string& line : WrapText(text, cells, 0))
        Game.nowLines.push_back(ShownLine{line, colour, bold});
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

static FontHandle TakeFont(DrawContext dc, int bold)
{
    FontHandle font = MakePanelFontWith(dc, bold ? FONT_BOLD : 0);
    SelectFont(dc, font);
    return font;
}

static void DropFont(DrawContext dc, FontHandle font)
{
    SelectFont(dc, nullptr);
    if (font)
        DeleteFont(font);
}

// One line of text at (x, y), transparent, in its colour and weight.
static void DrawShownLine(DrawContext dc, int x, int y, const ShownLine& line)
{
    if (line.text.empty())
        return;
    FontHandle font = TakeFont(dc, line.bold);
    SetBackgroundMode(dc, BACKGROUND_TRANSPARENT);
    SetTextColour(dc, line.colour);
    DrawText(dc, x, y, line.text.data(), (int)line.text.size());
    DropFont(dc, font);
}

// A rectangle's frame, `width` pixels thick, inside it.
static void DrawFrame(DrawContext dc, const Rect& r, int width)
{
    SelectStockPen(dc, PEN_BLACK);
    for (int i = 0; i < width; i++) {
        MoveTo(dc, r.left + i, r.top + i);
        LineTo(dc, r.right - 1 - i, r.top + i);
        LineTo(dc, r.right - 1 - i, r.bottom - 1 - i);
        LineTo(dc, r.left + i, r.bottom - 1 - i);
        LineTo(dc, r.left + i, r.top + i);
    }
}

// A choice box: white with a thin frame, or light grey with a thick frame
// while the keys have selected it.
static void DrawBox(DrawContext dc, const ChoiceBox& box, int selected)
{
    FillRect(dc, &box.rect, selected ? BRUSH_LIGHTGRAY : BRUSH_WHITE);
    DrawFrame(dc, box.rect, selected ? 2 : 1);
    int y = box.rect.top + BOX_PADDING;
    for (const std::string& text : box.lines) {
        DrawShownLine(dc, box.rect.left + BOX_PADDING, y, ShownLine{text, BLACK, 0});
        y += Game.cellHeight;
    }
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

static int SentenceTop() { return MARGIN; }
static int ButtonsTop() { return Game.clientHeight - MARGIN - BUTTON_HEIGHT; }
static int NowTop() { return ButtonsTop() - GAP - NOW_ROWS * Game.cellHeight; }
static int ContentWidth() { return Game.clientWidth - 2 * MARGIN; }
static int SentenceCells() { return ContentWidth() / Game.cellWidth; }

// "문장: " and the line, wrapped to the window's width: every row it takes.
static std::vector<std::string> WrappedSentence()
{
    return WrapText(std::string(SENTENCE_LABEL) + Game.line, SentenceCells(), (int)strlen(SENTENCE_LABEL));
}

// The rows the sentence has: as many as it takes, at least SENTENCE_ROWS,
// and above that no more than leave the history HISTORY_MIN_ROWS rows.
static int SentenceRows()
{
    int needed = (int)WrappedSentence().size();
    int room = (NowTop() - 2 * GAP - HISTORY_MIN_ROWS * Game.cellHeight - SentenceTop()) / Game.cellHeight;
    int rows = needed < room ? needed : room;
    return rows > SENTENCE_ROWS ? rows : SENTENCE_ROWS;
}

static int HistoryTop() { return SentenceTop() + SentenceRows() * Game.cellHeight + GAP; }

// Only in a window made too short for it: the sentence does not fit its rows.
static int SentenceCut() { return (int)WrappedSentence().size() > SentenceRows(); }

// The sentence's rows as shown. Cut, its last row ends in "…" (and the
// whole sentence is in what a screen reader hears, ReportStep).
static std::vector<std::string> SentenceLines()
{
    std::vector<std::string> lines = WrappedSentence();
    int rows = SentenceRows();
    if ((int)lines.size() <= rows)
        return lines;
    lines.resize((size_t)rows);
    std::string& last = lines.back();
    int room = SentenceCells() - (int)strlen(ELLIPSIS);
    size_t keep = 0;
    while (keep < last.size() && (int)(keep + (size_t)CharLength(last, keep)) <= room)
        keep += (size_t)CharLength(last, keep);
    last = last.substr(0, keep) + ELLIPSIS;
    return lines;
}

// Puts the children in their places for the present client size.
static void PlaceChildren()
{
    int top = HistoryTop();
    int width = ContentWidth();
    MoveWindow(Game.history, MARGIN, top, width, NowTop() - GAP - top, 1);
    History.wrapCells = (width - 2 - SCROLL_ALLOWANCE - 2 * HISTORY_PADDING) / Game.cellWidth;
    int buttonWidth = (width - 2 * GAP) / 3;
    WindowHandle buttons[3] = {Game.takeBack, Game.restart, Game.close};
    for (int i = 0; i < 3; i++)
        MoveWindow(buttons[i], MARGIN + i * (buttonWidth + GAP), ButtonsTop(), buttonWidth, BUTTON_HEIGHT, 1);
}

// Two boxes under the lines shown now, the full width each, one above the other.
static void LayOutBoxes(const std::string& first, const std::string& second)
{
    const std::string texts[2] = {first, second};
    int cells = (ContentWidth() - 2 * BOX_PADDING) / Game.cellWidth;
    int y = NowTop() + (int)Game.nowLines.size() * Game.cellHeight + GAP;
    Game.boxes.clear();
    for (int i = 0; i < 2; i++) {
        ChoiceBox box;
        std::string key = std::string(1, (char)('1' + i)) + "  ";
        box.lines = WrapText(key + texts[i], cells, BOX_KEY_CELLS);
        int height = (int)box.lines.size() * Game.cellHeight + 2 * BOX_PADDING;
        box.rect = Rect{MARGIN, y, MARGIN + ContentWidth(), y + height};
        y += height + GAP;
        Game.boxes.push_back(box);
    }
}

// ---------------------------------------------------------------------------
// The history
// ---------------------------------------------------------------------------

// The colour and weight of a step: the choices in their side's colour, whose
// turn it is in grey, the end in bold.
static ShownLine StepStyle(const GameStep& step)
{
    switch (step.kind) {
    case GAME_STEP_CHOICE: return ShownLine{"", step.side == GAME_STUDENT ? STUDENT_COLOUR : QUILLO_COLOUR, 0};
    case GAME_STEP_TURN: return ShownLine{"", TURN_COLOUR, 0};
    case GAME_STEP_END: return ShownLine{"", BLACK, 1};
    default: return ShownLine{"", BLACK, 0};
    }
}

// Wraps every step, numbered "1. " (or marked "·" when not numbered), with
// its continuation lines indented.
static void WrapHistory()
{
    History.lines.clear();
    int cells = History.wrapCells > STEP_NUMBER_CELLS + 2 ? History.wrapCells : STEP_NUMBER_CELLS + 2;
    for (size_t i = 0; i < History.steps.size(); i++) {
        std::string number = History.numbered ? std::to_string(i + 1) + "." : std::string(BULLET);
        number.resize(STEP_NUMBER_CELLS, ' ');
        ShownLine style = StepStyle(History.steps[i]);
        for (const std::string& text : WrapText(number + History.steps[i].text, cells, STEP_NUMBER_CELLS))
            History.lines.push_back(ShownLine{text, style.colour, style.bold});
    }
}

static int HistoryRows() { return Game.cellHeight > 0 ? History.clientHeight / Game.cellHeight : 1; }

// The history shows the steps given, scrolled to the last of them.
static void ShowHistory(const std::vector<GameStep>& steps, int numbered)
{
    History.steps = steps;
    History.numbered = numbered;
    WrapHistory();
    int max = (int)History.lines.size() - HistoryRows();
    History.scrollMax = max > 0 ? max : 0;
    History.topLine = History.scrollMax;
    SetScrollRange(Game.history, 0, History.scrollMax, 0);
    SetScrollPosition(Game.history, History.topLine, 1);
    InvalidateRect(Game.history, nullptr, 1);
    UpdateWindow(Game.history);
}

static void OnHistoryPaint(WindowHandle window)
{
    Rect paintRect;
    DrawContext dc = BeginPaint(window, &paintRect);
    int y = 0;
    for (int i = History.topLine; i < (int)History.lines.size() && y < History.clientHeight; i++) {
        DrawShownLine(dc, HISTORY_PADDING, y, History.lines[(size_t)i]);
        y += Game.cellHeight;
    }
    EndPaint(window, dc);
}

// The scroll bar moves the view over the lines.
static void OnHistoryScroll(WindowHandle window, WParam wParam)
{
    int top = History.topLine;
    switch (LowWord(wParam)) {
    case SCROLL_LINEUP: top--; break;
    case SCROLL_LINEDOWN: top++; break;
    case SCROLL_PAGEUP: top -= HistoryRows(); break;
    case SCROLL_PAGEDOWN: top += HistoryRows(); break;
    case SCROLL_THUMBTRACK: top = HighWord(wParam); break;
    case SCROLL_TOP: top = 0; break;
    case SCROLL_BOTTOM: top = History.scrollMax; break;
    default: break;
    }
    if (top > History.scrollMax)
        top = History.scrollMax;
    if (top < 0)
        top = 0;
    if (top == History.topLine)
        return;
    History.topLine = top;
    SetScrollPosition(window, top, 1);
    InvalidateRect(window, nullptr, 1);
    UpdateWindow(window);
}

MsgResult GameHistoryProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    switch (message) {
    case MSG_SIZE: History.clientHeight = HighWord((uintptr_t)lParam); return 0;
    case MSG_PAINT: OnHistoryPaint(window); return 0;
    case MSG_VSCROLL: OnHistoryScroll(window, wParam); return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// What is shown now
// ---------------------------------------------------------------------------

// Before the game: how it goes, in the history's place.
static std::vector<GameStep> Introduction()
{
    std::vector<GameStep> steps;
    for (const char* text : INTRODUCTION)
        steps.push_back(GameStep{GAME_STEP_TURN, GAME_STUDENT, text});
    return steps;
}

// The marks on the board: each object chosen so far with its variable's letter.
static void MarkBoard()
{
    std::vector<BoardMark> marks;
    if (Game.stage == STAGE_PLAY)
        for (const GameBinding& b : Game.game.Bindings())
            marks.push_back(BoardMark{b.cell, SymbolTable[b.variable].text});
    if (RurAvezoWindow && IsWindow(RurAvezoWindow))
        SetBoardMarks(RurAvezoWindow, marks.data(), (int)marks.size());
}

// The claim stage: the prompt and the two claims, the student's answer selected.
static void ShowClaimChoice()
{
    AddNowText(CLAIM_PROMPT, BLACK, 0);
    LayOutBoxes(CLAIM_TRUE, CLAIM_FALSE);
    Game.hintBelowBoxes = 1;
}

// The game in play: the formula, who claims what, the prompt and the parts.
static void ShowPosition()
{
    EvaluationGame& g = Game.game;
    AddNowText(std::string(FORMULA_LABEL) + g.CurrentFormula(), BLACK, 0);
    AddNowText(g.TrueSide() == GAME_STUDENT ? CLAIMS_STUDENT_TRUE : CLAIMS_QUILLO_TRUE, BLACK, 0);
    Game.nowLines.push_back(ShownLine{"", BLACK, 0});
    AddNowText(g.Prompt(), BLACK, 1);
    if (g.Choice() == GAME_CHOICE_PART) {
        const std::vector<GameOption>& options = g.Options();
        LayOutBoxes(options[0].text, options[1].text);
        Game.hintBelowBoxes = 1;
    } else {
        AddNowText(OBJECT_HINT, HINT_COLOUR, 0);
    }
}

// Who won and why, whether the claim could have been won, and what may follow.
static void ShowResult()
{
    EvaluationGame& g = Game.game;
    AddNowText(std::string(FORMULA_LABEL) + g.CurrentFormula(), BLACK, 0);
    Game.nowLines.push_back(ShownLine{"", BLACK, 0});
    // The winner once, in bold; then only why (the history's last step says both).
    AddNowText(g.Winner() == GAME_STUDENT ? STUDENT_WON : QUILLO_WON, BLACK, 1);
    AddNowText(g.EndReason(), BLACK, 0);
    if (!g.ClaimWinnable()) {
        Game.nowLines.push_back(ShownLine{"", BLACK, 0});
        AddNowText(g.UnwinnableText(), BLACK, 0);
    }
    Game.nowLines.push_back(ShownLine{"", BLACK, 0});
    if (g.Winner() == GAME_QUILLO && g.CanTakeBack())
        AddNowText(TAKE_BACK_OFFER, HINT_COLOUR, 0);
    AddNowText(RESTART_OFFER, HINT_COLOUR, 0);
}

// Taking back is offered while the student has a choice to take back and
// has not won: after a lost game, and in play (a part chosen after a wrong
// object can only lose, until the object is taken back too).
static int TakeBackOffered()
{
    EvaluationGame& g = Game.game;
    return Game.stage == STAGE_PLAY && g.CanTakeBack() && !(g.Over() && g.Winner() == GAME_STUDENT);
}

// What a screen reader says of the game now: what is to be done (or how it
// ended), then the boxes to choose from, the selected one first marked.
static void ReportStep()
{
    // A sentence cut on the screen is said whole first.
    std::string report = SentenceCut() ? std::string(SENTENCE_LABEL) + Game.line : std::string();
    for (const ShownLine& line : Game.nowLines)
        report += (report.empty() ? "" : " ") + line.text;
    for (size_t i = 0; i < Game.boxes.size(); i++) {
        // "1*: ..." for the box the keys have selected; its lines trimmed.
        report += std::string(" ") + (i == 0 ? "1" : "2") + ((int)i == Game.selected ? "*:" : ":");
        for (const std::string& line : Game.boxes[i].lines) {
            size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
            if (first != std::string::npos)
                report += " " + line.substr(first, last - first + 1);
        }
    }
    SetAccessibleDescription(Game.window, report.c_str());
}

// Brings everything shown up to date with the game: the lines and boxes of
// now, the history, the board's marks, the buttons.
static void Refresh()
{
    Game.nowLines.clear();
    Game.boxes.clear();
    Game.hintBelowBoxes = 0;
    EvaluationGame& g = Game.game;
    if (Game.stage == STAGE_CLAIM)
        ShowClaimChoice();
    else if (g.Over())
        ShowResult();
    else
        ShowPosition();
    if (Game.selected >= (int)Game.boxes.size())
        Game.selected = 0;
    if (Game.stage == STAGE_PLAY)
        ShowHistory(g.History(), 1);
    else
        ShowHistory(Introduction(), 0);
    MarkBoard();
    ReportStep();
    EnableWindow(Game.takeBack, TakeBackOffered());
    EnableWindow(Game.restart, Game.stage == STAGE_PLAY);
    InvalidateRect(Game.window, nullptr, 1);
    UpdateWindow(Game.window);
}

static void OnPaint(WindowHandle window)
{
    Rect paintRect;
    DrawContext dc = BeginPaint(window, &paintRect);
    int y = SentenceTop();
    std::vector<std::string> sentence = SentenceLines();
    for (size_t i = 0; i < sentence.size(); i++) {
        DrawShownLine(dc, MARGIN, y, ShownLine{sentence[i], BLACK, 0});
        y += Game.cellHeight;
    }
    y = NowTop();
    for (const ShownLine& line : Game.nowLines) {
        DrawShownLine(dc, MARGIN, y, line);
        y += Game.cellHeight;
    }
    for (size_t i = 0; i < Game.boxes.size(); i++)
        DrawBox(dc, Game.boxes[i], (int)i == Game.selected);
    if (Game.hintBelowBoxes && !Game.boxes.empty())
        DrawShownLine(dc, MARGIN, Game.boxes.back().rect.bottom + GAP / 2, ShownLine{BOX_KEYS_HINT, HINT_COLOUR, 0});
    EndPaint(window, dc);
}

// ---------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------

// A step of the game that may take long (the sentence's value, Quillo's
// moves) runs under the inspection's watch: after half a second the progress
// window with 취소, the other windows repainting meanwhile; the game is not
// changed until the step is done, and 취소 takes none of it.

static void Explain(const char* text) { MessageBox(Game.window, text, BOX_CAPTION, BOX_OK | BOX_ICON_INFORMATION); }

// Quillo moves whenever it is its turn, until the student's turn or the end.
// 0 when the watch stopped a move (취소): that move was not taken.
static int LetQuilloMove()
{
    EvaluationGame& g = Game.game;
    while (g.Started() && !g.Over() && g.ToMove() == GAME_QUILLO) {
        int moved = g.QuilloMove();
        if (moved == GAME_STOPPED)
            return 0;
        if (moved == 0)
            break;
    }
    return 1;
}

// The claim is chosen: the game starts on the line, and Quillo moves if it
// is first; one step for the watch. Stopped, the game does not start: the
// claim is to be chosen again.
static void StartGame(int claimTrue)
{
    Game.game.BeginGameStep();
    int started = Game.game.StartLine(Game.line.c_str(), claimTrue);
    int moved = started == GAME_STARTED && LetQuilloMove();
    Game.game.EndGameStep();
    if (started == GAME_STARTED && moved) {
        Game.stage = STAGE_PLAY;
        Game.selected = 0;
        Refresh();
        return;
    }
    Game.game.Stop();
    if (started == GAME_STARTED || started == GAME_STOPPED) {
        Refresh();
        Explain(START_STOPPED);
        return;
    }
    // The line was a sentence the inspection took when the window opened,
    // and neither it nor the world has changed since: nothing to show.
    Beep();
}

// Quillo answers the student's choice, one step for the watch. Stopped, the
// student's choice is taken back with Quillo's moves after it: the student
// is to choose again.
static void AnswerStudent()
{
    Game.game.BeginGameStep();
    int moved = LetQuilloMove();
    Game.game.EndGameStep();
    if (!moved) {
        Game.game.TakeBack();
        Game.selected = 0;
        Refresh();
        Explain(MOVE_STOPPED);
        return;
    }
    Refresh();
}

// The student chooses box `index`: a claim, or a part.
static void ChooseBox(int index)
{
    if (index < 0 || index >= (int)Game.boxes.size()) {
        Beep();
        return;
    }
    if (Game.stage == STAGE_CLAIM) {
        StartGame(index == 0 ? 1 : 0);
        return;
    }
    EvaluationGame& g = Game.game;
    if (!g.StudentToMove() || g.Choice() != GAME_CHOICE_PART || !g.Choose(index)) {
        Beep();
        return;
    }
    Game.selected = 0;
    AnswerStudent();
}

// A click on the board: the object there, when one is to be chosen.
static void OnObjectChosen(CellIndex cell)
{
    EvaluationGame& g = Game.game;
    if (Game.stage != STAGE_PLAY || !g.StudentToMove() || g.Choice() != GAME_CHOICE_OBJECT || !g.ChooseCell(cell)) {
        Beep();
        return;
    }
    AnswerStudent();
}

static void TakeBack()
{
    if (!TakeBackOffered() || !Game.game.TakeBack()) {
        Beep();
        return;
    }
    Game.selected = 0;
    Refresh();
}

// Back to the claim: the game so far is forgotten.
static void Restart()
{
    Game.game.Stop();
    Game.stage = STAGE_CLAIM;
    Game.selected = Game.answer ? 0 : 1;
    Refresh();
}

// Moves the keys' selection between the boxes.
static void MoveSelection(int step)
{
    if (Game.boxes.size() < 2)
        return;
    int next = Game.selected + step;
    if (next < 0 || next >= (int)Game.boxes.size())
        return;
    Game.selected = next;
    ReportStep();
    InvalidateRect(Game.window, nullptr, 1);
    UpdateWindow(Game.window);
}

static void OnKeyDown(WindowHandle window, int key)
{
    switch (key) {
    case '1':
    case '2': ChooseBox(key - '1'); return;
    case KEY_UP:
    case KEY_LEFT: MoveSelection(-1); return;
    case KEY_DOWN:
    case KEY_RIGHT: MoveSelection(1); return;
    case KEY_RETURN:
    case KEY_SPACE: ChooseBox(Game.selected); return;
    case KEY_BACK: TakeBack(); return;
    case KEY_ESCAPE: SendMessage(window, MSG_CLOSE, 0, 0); return;
    default: return;
    }
}

// A click in the window: on a box it chooses that box.
static void OnClick(LParam lParam)
{
    int x = LowWord((uintptr_t)lParam), y = HighWord((uintptr_t)lParam);
    for (size_t i = 0; i < Game.boxes.size(); i++) {
        const Rect& r = Game.boxes[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            ChooseBox((int)i);
            return;
        }
    }
}

// A button: its action, then the focus back here for the keys.
static void OnCommand(WindowHandle window, int id)
{
    switch (id) {
    case GAME_TAKE_BACK_ID: TakeBack(); break;
    case GAME_RESTART_ID: Restart(); break;
    case GAME_CLOSE_ID: SendMessage(window, MSG_CLOSE, 0, 0); return;
    default: return;
    }
    if (IsWindow(window))
        SetFocus(window);
}

// ---------------------------------------------------------------------------
// Creation and the end
// ---------------------------------------------------------------------------

static void OnCreate(WindowHandle window, LParam lParam)
{
    const GameStart* start = (const GameStart*)lParam;
    Game.window = window;
    SetAccessibleName(window, "\xC6\xF2\xB0\xA1 \xB0\xD4\xC0\xD3" /* 평가 게임 */);
    Game.line = start->line;
    Game.answer = start->answer;
    Game.stage = STAGE_CLAIM;
    Game.selected = start->answer ? 0 : 1;
    Game.game.Stop();
    History = HistoryRecord{};
    DrawContext dc = GetDrawContext(window);
    FontHandle font = TakeFont(dc, 0);
    TextMetrics metrics;
    GetTextMetrics(dc, &metrics);
    DropFont(dc, font);
    ReleaseDrawContext(window, dc);
    Game.cellWidth = metrics.averageCharWidth > 0 ? metrics.averageCharWidth : 1;
    Game.cellHeight = metrics.height > 0 ? metrics.height : 1;
    Game.history = CreateChildWindow("GameHistory", window, GAME_HISTORY_ID, STYLE_BORDER | STYLE_VSCROLL, 0);
    Game.takeBack = CreateButton(window, GAME_TAKE_BACK_ID, BUTTON_PUSH, TAKE_BACK_TEXT);
    Game.restart = CreateButton(window, GAME_RESTART_ID, BUTTON_PUSH, RESTART_TEXT);
    Game.close = CreateButton(window, GAME_CLOSE_ID, BUTTON_PUSH, CLOSE_TEXT);
}

static void OnSize(LParam lParam)
{
    Game.clientWidth = LowWord((uintptr_t)lParam);
    Game.clientHeight = HighWord((uintptr_t)lParam);
    PlaceChildren();
    Refresh();
}

// The game ends with the window: the board and the editor are free again and
// the editor has the focus back.
static void OnDestroy(WindowHandle window)
{
    if (GameWindow == window)
        GameWindow = nullptr;
    Game.game.Stop();
    Game.boxes.clear();
    Game.nowLines.clear();
    LockFormulaLine(0);
    if (RurAvezoWindow && IsWindow(RurAvezoWindow)) {
        SetBoardMarks(RurAvezoWindow, nullptr, 0);
        SetBoardChooser(RurAvezoWindow, nullptr);
    }
    if (FormulaWindow && IsWindow(FormulaWindow))
        SetFocus(FormulaWindow);
}

MsgResult GameWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    switch (message) {
    case MSG_CREATE: OnCreate(window, lParam); return 0;
    case MSG_SIZE: OnSize(lParam); return 0;
    case MSG_PAINT: OnPaint(window); return 0;
    case MSG_KEYDOWN: OnKeyDown(window, (int)wParam); return 0;
    case MSG_LBUTTONDOWN: OnClick(lParam); return 0;
    case MSG_COMMAND: OnCommand(window, LowWord(wParam)); return 0;
    case MSG_OBJECT_CHOSEN: OnObjectChosen((CellIndex)wParam); return 0;
    case MSG_DESTROY: OnDestroy(window); return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

// 1 when a window at x, width wide, stays within the work area's columns.
static int FitsAcross(int x, int width, const Rect& workArea)
{
    return x >= workArea.left && x + width <= workArea.right;
}

Rect PlaceBeside(Rect owner, Rect keepInSight, Rect workArea, int width, int height)
{
    // In order: right of the owner, left of it, then beside the rectangle to
    // keep in sight (over the rest of the owner), then the work area's left edge.
    const int candidates[4] = {owner.right + WINDOW_GAP, owner.left - WINDOW_GAP - width,
                               keepInSight.left - width, keepInSight.right};
    int x = workArea.left;
    for (int candidate : candidates)
        if (FitsAcross(candidate, width, workArea)) {
            x = candidate;
            break;
        }
    int y = owner.top;
    if (y + height > workArea.bottom)
        y = workArea.bottom - height;
    if (y < workArea.top)
        y = workArea.top;
    return Rect{x, y, x + width, y + height};
}

// The board's rectangle on the screen; empty without a board.
static Rect BoardRect()
{
    return RurAvezoWindow && IsWindow(RurAvezoWindow) ? GetWindowRect(RurAvezoWindow) : Rect{0, 0, 0, 0};
}

// The game window beside its owner, clear of the board where the work area
// allows, at its own size.
static void PlaceGameWindow(WindowHandle window, WindowHandle owner)
{
    Rect place =
        PlaceBeside(GetWindowRect(owner), BoardRect(), GetWorkArea(owner), GAME_WINDOW_WIDTH, GAME_WINDOW_HEIGHT);
    MoveWindow(window, place.left, place.top, GAME_WINDOW_WIDTH, GAME_WINDOW_HEIGHT, 1);
}

static int Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

static int Inside(const Rect& r, const Rect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

void KeepGameWindowClear(WindowHandle owner)
{
    if (GameWindow == nullptr || !IsWindow(GameWindow) || !IsWindow(owner))
        return;
    Rect now = GetWindowRect(GameWindow);
    if (!Overlap(now, BoardRect()) && Inside(now, GetWorkArea(GameWindow)))
        return;
    // At its own size, not the one on the screen: a change of scale gives
    // every window its own size back, and while it does, the sizes on the
    // screen may still be the old.
    PlaceGameWindow(GameWindow, owner);
}

WindowHandle OpenGameWindow(WindowHandle owner, const char* line, int answer)
{
    GameStart start = {line, answer ? 1 : 0};
    WindowHandle window =
        CreateOwnedWindow("QuilloGame", owner, CAPTION, GAME_WINDOW_WIDTH, GAME_WINDOW_HEIGHT, (LParam)&start);
    if (window == nullptr)
        return nullptr;
    GameWindow = window;
    PlaceGameWindow(window, owner);
    LockFormulaLine(1);
    if (RurAvezoWindow)
        SetBoardChooser(RurAvezoWindow, window);
    ShowWindow(window);
    SetFocus(window);
    UpdateWindow(window);
    return window;
}

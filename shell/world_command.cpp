// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that look for a world (see world_command.h). The student's
// own board stays in RurAvezo while a proposal is shown; the board panel
// only draws the proposed one, and holds it (the board panel's state is
// made afresh with the panel, so a new start of the program shows none). Keeping it copies it into RurAvezo, which the
// inspector sees as any other change of the world.
#include "shell/world_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/inspect.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/edit_history.h"
#include "panels/editor_model.h"
#include "panels/formula_window.h"
#include "panels/game_window.h"
#include "panels/handles.h"
#include "panels/inspection_progress.h"
#include "panels/ruravezo.h"
#include "worlds/find_world.h"

static const char BOX_CAPTION[] = "Quillo";
static const char NOT_A_SENTENCE[] =
    "\xC0\xCC \xC1\xD9\xC0\xBA \xB9\xAE\xC0\xE5\xC0\xCC \xBE\xC6\xB4\xCF\xB9\xC7\xB7\xCE \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB8\xA6 \xC3\xA3\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n\n\xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB4\xC2 \xC0\xDA\xC0\xAF \xBA\xAF\xBC\xF6\xB0\xA1 \xBE\xF8\xB4\xC2 \xB9\xAE\xC0\xE5\xC0\xB8\xB7\xCE\xB8\xB8 \xC3\xA3\xBD\xC0\xB4\xCF\xB4\xD9. \xB9\xAE\xC0\xE5\xC0\xBB \xBE\xB2\xB0\xED \xB4\xD9\xBD\xC3 \xC7\xD8 \xBA\xB8\xBC\xBC\xBF\xE4." /* 이 줄은 문장이 아니므로 토이우주를 찾을 수 없습니다.\n\n토이우주는 자유 변수가 없는 문장으로만 찾습니다. 문장을 쓰고 다시 해 보세요. */;
static const char TRUE_EVERYWHERE[] =
    "\xC0\xCC \xB9\xAE\xC0\xE5\xC0\xBA \xBE\xEE\xB4\xC0 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD\xB3\xAA \xC2\xFC\xC0\xD4\xB4\xCF\xB4\xD9.\n\n\xB0\xC5\xC1\xFE\xC0\xCC \xB5\xC7\xB4\xC2 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB4\xC2 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9." /* 이 문장은 어느 토이우주에서나 참입니다.\n\n거짓이 되는 토이우주는 없습니다. */;
static const char FALSE_EVERYWHERE[] =
    "\xC0\xCC \xB9\xAE\xC0\xE5\xC0\xBA \xBE\xEE\xB4\xC0 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD\xB3\xAA \xB0\xC5\xC1\xFE\xC0\xD4\xB4\xCF\xB4\xD9.\n\n\xC2\xFC\xC0\xCC \xB5\xC7\xB4\xC2 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB4\xC2 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9." /* 이 문장은 어느 토이우주에서나 거짓입니다.\n\n참이 되는 토이우주는 없습니다. */;
// The all-true search's proof of none, after the lines' numbers ("2, 5, 7"):
// the lines that cannot be true together, then, when the engine narrowed
// them down to the fewest, that any one left out frees the rest.
static const char CANNOT_ALL[] =
    "\xB9\xF8\xC2\xB0 \xC1\xD9\xC0\xC7 \xB9\xAE\xC0\xE5\xC0\xBA \xC7\xD1 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD \xB8\xF0\xB5\xCE \xC2\xFC\xC0\xCF \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9." /* 번째 줄의 문장은 한 토이우주에서 모두 참일 수 없습니다. */;
static const char CANNOT_ALL_FEWEST[] =
    "\n\n\xC0\xCC \xB0\xA1\xBF\xEE\xB5\xA5 \xBE\xEE\xB4\xC0 \xC1\xD9\xC0\xBB \xC7\xCF\xB3\xAA \xBB\xA9\xB4\xF5\xB6\xF3\xB5\xB5 \xB3\xAA\xB8\xD3\xC1\xF6\xB4\xC2 \xC7\xD1 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD \xB8\xF0\xB5\xCE \xC2\xFC\xC0\xCF \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9." /* \n\n이 가운데 어느 줄을 하나 빼더라도 나머지는 한 토이우주에서 모두 참일 수 있습니다. */;
// The same when one line alone cannot be true, after its number.
static const char CANNOT_ONE[] =
    "\xB9\xF8\xC2\xB0 \xC1\xD9\xC0\xC7 \xB9\xAE\xC0\xE5\xC0\xBA \xBE\xEE\xB4\xC0 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD\xB3\xAA \xB0\xC5\xC1\xFE\xC0\xCC\xB9\xC7\xB7\xCE, \xB8\xF0\xB5\xE7 \xB9\xAE\xC0\xE5\xC0\xCC \xC2\xFC\xC0\xCE \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB4\xC2 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9." /* 번째 줄의 문장은 어느 토이우주에서나 거짓이므로, 모든 문장이 참인 토이우주는 없습니다. */;
static const char ALREADY_TRUE[] =
    "\xB8\xF0\xB5\xE7 \xB9\xAE\xC0\xE5\xC0\xCC \xC0\xCC\xB9\xCC \xC0\xCC \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD \xC2\xFC\xC0\xD4\xB4\xCF\xB4\xD9." /* 모든 문장이 이미 이 토이우주에서 참입니다. */;
static const char TOO_LARGE[] =
    "\xB9\xAE\xC0\xE5\xC0\xCC \xB3\xCA\xB9\xAB \xC4\xBF\xBC\xAD \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB8\xA6 \xC3\xA3\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n\n\xBE\xE7\xC8\xAD\xBB\xE7\xB0\xA1 \xB4\xF5 \xC0\xFB\xC0\xBA \xB9\xAE\xC0\xE5\xC0\xB8\xB7\xCE \xC7\xD8 \xBA\xB8\xBC\xBC\xBF\xE4." /* 문장이 너무 커서 토이우주를 찾을 수 없습니다.\n\n양화사가 더 적은 문장으로 해 보세요. */;
static const char FAULT[] =
    "\xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB8\xA6 \xC3\xA3\xB4\xD9\xB0\xA1 \xBF\xC0\xB7\xF9\xB0\xA1 \xB3\xB5\xBD\xC0\xB4\xCF\xB4\xD9. \xC6\xC7\xC0\xBA \xB1\xD7\xB4\xEB\xB7\xCE\xC0\xD4\xB4\xCF\xB4\xD9." /* 토이우주를 찾다가 오류가 났습니다. 판은 그대로입니다. */;
static const char FOUND[] =
    "\xB0\xA1\xC0\xE5 \xB0\xA1\xB1\xEE\xBF\xEE \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB8\xA6 \xC3\xA3\xBE\xD2\xBD\xC0\xB4\xCF\xB4\xD9. \xBB\xA1\xB0\xA3 \xC5\xD7\xB5\xCE\xB8\xAE\xC0\xC7 \xC4\xAD %d\xB0\xB3\xB0\xA1 \xB9\xD9\xB2\xF2\xB4\xCF\xB4\xD9.\n\n\xB0\xD4\xC0\xD3 \xB8\xDE\xB4\xBA\xC0\xC7 '\xC3\xA3\xC0\xBA \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB7\xCE \xB9\xD9\xB2\xD9\xB1\xE2'\xB7\xCE \xC0\xCC \xC6\xC7\xC0\xBB \xBE\xB2\xB0\xC5\xB3\xAA '\xBF\xF8\xB7\xA1 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB7\xCE \xB5\xB9\xBE\xC6\xB0\xA1\xB1\xE2'\xB7\xCE \xB5\xB9\xBE\xC6\xB0\xA1\xBC\xBC\xBF\xE4. \xB1\xD7\xB6\xA7\xB1\xEE\xC1\xF6 \xC6\xC7\xB0\xFA \xC1\xD9\xC0\xBA \xB0\xED\xC4\xA5 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9." /* 가장 가까운 토이우주를 찾았습니다. 빨간 테두리의 칸 %d개가 바뀝니다.\n\n게임 메뉴의 '찾은 토이우주로 바꾸기'로 이 판을 쓰거나 '원래 토이우주로 돌아가기'로 돌아가세요. 그때까지 판과 줄은 고칠 수 없습니다. */;

static void Explain(WindowHandle main, const char* text)
{
    MessageBox(main, text, BOX_CAPTION, BOX_OK | BOX_ICON_INFORMATION);
}

static void Warn(WindowHandle main, const char* text)
{
    MessageBox(main, text, BOX_CAPTION, BOX_OK | BOX_ICON_WARNING);
}

// A square differs when its object's kind differs, or when both hold an
// object and the names differ (an empty square's name means nothing).
static int SquareChanged(const Cell& before, const Cell& after)
{
    if (before.kind != after.kind)
        return 1;
    return before.kind != KIND_EMPTY && before.label != after.label;
}

// One sentence line: its text and its number in the document, from 1.
struct SentenceLine {
    const char* text;
    int number;
};

// The sentence lines of the document: every line that is well formed and
// has no free variable, the current line as the editor holds it.
static std::vector<SentenceLine> SentenceLines()
{
    std::vector<SentenceLine> lines;
    for (int i = 0; i < FormulaLines.count; i++) {
        const char* text = i == CaretRow ? CurrentLine : FormulaLines.lines[i];
        if (IsSentenceLine(text))
            lines.push_back(SentenceLine{text, i + 1});
    }
    return lines;
}

// The box when no board makes every sentence line true: the numbers of the
// lines the engine names, and what they mean.
static std::string CannotAllText(const WorldSearchResult& found, const std::vector<SentenceLine>& lines)
{
    std::string numbers;
    int named = std::min(found.coreCount, WORLD_CORE_MAX);
    for (int i = 0; i < named; i++)
        numbers += (i > 0 ? ", " : "") + std::to_string(lines[(size_t)found.core[i]].number);
    if (found.coreCount == 1)
        return numbers + CANNOT_ONE;
    return numbers + CANNOT_ALL + (found.coreFewest ? CANNOT_ALL_FEWEST : "");
}

// After a box the keys go to the editor again, as before the command.
static void FocusEditor()
{
    if (FormulaWindow && IsWindow(FormulaWindow))
        SetFocus(FormulaWindow);
}

static void ShowProposal(WindowHandle main, const WorldSearchResult& found)
{
    unsigned char changed[GRID_CELLS];
    for (int c = 0; c < GRID_CELLS; c++)
        changed[c] = (unsigned char)SquareChanged(RurAvezo[c], found.cells[c]);
    LockFormulaLine(1);
    SetBoardProposal(RurAvezoWindow, found.cells, changed);
    char text[sizeof FOUND + 16];
    std::snprintf(text, sizeof text, FOUND, found.changes);
    Explain(main, text);
}

// What the engine said, for the student: a proposal, or a box. lines are
// the goals of the all-true search.
static void Report(WindowHandle main, const WorldSearchResult& found, int allTrue, int wanted,
                   const std::vector<SentenceLine>& lines)
{
    switch (found.outcome) {
    case WORLD_FOUND:
        if (found.stopped)
            return; // 취소 while the fewest squares were known: still nothing changes
        if (found.changes == 0)
            Explain(main, ALREADY_TRUE);
        else
            ShowProposal(main, found);
        return;
    case WORLD_NONE:
        if (allTrue)
            Explain(main, CannotAllText(found, lines).c_str());
        else
            Explain(main, wanted ? FALSE_EVERYWHERE : TRUE_EVERYWHERE);
        return;
    case WORLD_STOPPED: return; // 취소: nothing changes
    case WORLD_TOO_LARGE: Warn(main, TOO_LARGE); return;
    case WORLD_NOT_SENTENCE:
    case WORLD_FAULT:
        // The engine's reason is for the program's developers, in English:
        // on standard error, not in the student's box.
        if (found.outcome == WORLD_FAULT)
            std::fprintf(stderr, "quillo: world search: %s\n", found.detail);
        Warn(main, FAULT);
        return;
    }
}

void RunFindWorldCommand(WindowHandle main, int allTrue)
{
    // The game holds the line and the world; a proposal is already shown.
    if ((GameWindow != nullptr && IsWindow(GameWindow)) || ProposalShown()) {
        Beep();
        return;
    }
    if (RurAvezoWindow == nullptr)
        return;
    CallOffBoardDrag(RurAvezoWindow);
    InspectionResult result;
    if (!InspectLine(DocumentContext(), CurrentLine, &result))
        return;
    if (!result.sentence) {
        Explain(main, NOT_A_SENTENCE);
        FocusEditor();
        return;
    }
    std::vector<WorldGoal> goals;
    std::vector<SentenceLine> lines;
    int wanted = result.isTrue ? 0 : 1;
    if (allTrue) {
        lines = SentenceLines();
        for (const SentenceLine& line : lines)
            goals.push_back(WorldGoal{line.text, 1});
    } else {
        goals.push_back(WorldGoal{CurrentLine, wanted});
    }
    Cell given[GRID_CELLS];
    std::memcpy(given, RurAvezo.cells, sizeof given);
    static WorldSearchResult found; // large; one search at a time
    found = WorldSearchResult{};
    // The search's time is the document's clock, as an inspection's is.
    WorldSearchSettings settings = WindowWorldSearchSettings();
    settings.clock = DocumentContext().clock;
    FindNearestWorld(given, goals.data(), (int)goals.size(), WorldSearchWatch(), &found, settings);
    // A fatal report meanwhile may have closed the program.
    if (!IsWindow(main))
        return;
    Report(main, found, allTrue, wanted, lines);
    FocusEditor();
}

WorldSearchSettings& WindowWorldSearchSettings()
{
    static WorldSearchSettings settings;
    return settings;
}

void EndProposal(int keep)
{
    if (!ProposalShown()) {
        Beep();
        return;
    }
    if (keep) {
        // Keeping the proposal is one step of the edit history.
        BeginDocumentEdit();
        std::memcpy(RurAvezo.cells, BoardProposalCells(), sizeof RurAvezo.cells);
        EndDocumentEdit(EDIT_STEP_OTHER);
    }
    SetBoardProposal(RurAvezoWindow, nullptr, nullptr);
    LockFormulaLine(0);
    FocusEditor();
}

int ProposalShown() { return RurAvezoWindow != nullptr && IsWindow(RurAvezoWindow) && BoardProposalShown(); }

// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation game's command (see game_command.h). The order of the checks
// keeps every answer the student has not yet given: the inspection's own
// messages come first, as 확인 would show them; then the mark of 확인, without
// which nothing about the line is said; then whether it is a sentence, which
// 확인 has already marked by then.
#include "shell/game_command.h"

#include "core/inspect.h"
#include "panels/editor_model.h"
#include "panels/game_window.h"
#include "panels/handles.h"
#include "panels/inspector.h"
#include "panels/ruravezo.h"

static const char BOX_CAPTION[] = "Quillo";
static const char ANSWER_FIRST[] =
    "\xC6\xF2\xB0\xA1 \xB0\xD4\xC0\xD3\xC0\xBA \xC0\xCC \xC1\xD9\xC0\xC7 \xC2\xFC \xB9\xB0\xC0\xBD\xBF\xA1 \xB4\xE4\xC7\xCF\xB0\xED \xC8\xAE\xC0\xCE\xC0\xBB \xB4\xA9\xB8\xA5 \xB5\xDA\xBF\xA1 \xC7\xD2 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.\n\n\xC2\xFC \xB9\xB0\xC0\xBD\xBF\xA1 Yes \xB6\xC7\xB4\xC2 No\xB8\xA6 \xB0\xED\xB8\xA3\xB0\xED \xC8\xAE\xC0\xCE\xC0\xBB \xB4\xA9\xB8\xA3\xBC\xBC\xBF\xE4. \xC8\xAE\xC0\xCE\xC7\xD1 \xB5\xDA\xBF\xA1 \xC1\xD9\xC0\xCC\xB3\xAA \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB3\xAA \xB4\xE4\xC0\xBB \xB9\xD9\xB2\xD9\xBE\xFA\xC0\xB8\xB8\xE9 \xC8\xAE\xC0\xCE\xC0\xBB \xB4\xD9\xBD\xC3 \xB4\xA9\xB8\xA3\xBC\xBC\xBF\xE4." /* 평가 게임은 이 줄의 참 물음에 답하고 확인을 누른 뒤에 할 수 있습니다.\n\n참 물음에 Yes 또는 No를 고르고 확인을 누르세요. 확인한 뒤에 줄이나 토이우주나 답을 바꾸었으면 확인을 다시 누르세요. */;
static const char NOT_A_SENTENCE[] =
    "\xC0\xCC \xC1\xD9\xC0\xBA \xB9\xAE\xC0\xE5\xC0\xCC \xBE\xC6\xB4\xCF\xB9\xC7\xB7\xCE \xC6\xF2\xB0\xA1 \xB0\xD4\xC0\xD3\xC0\xBB \xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n\n\xB0\xD4\xC0\xD3\xC0\xBA \xC0\xDA\xC0\xAF \xBA\xAF\xBC\xF6\xB0\xA1 \xBE\xF8\xB4\xC2 \xB9\xAE\xC0\xE5\xC0\xB8\xB7\xCE\xB8\xB8 \xC7\xD5\xB4\xCF\xB4\xD9. \xB9\xAE\xC0\xE5\xC0\xBB \xBE\xB2\xB0\xED \xC8\xAE\xC0\xCE\xC0\xBB \xB4\xA9\xB8\xA5 \xB5\xDA\xBF\xA1 \xB4\xD9\xBD\xC3 \xC7\xD8 \xBA\xB8\xBC\xBC\xBF\xE4." /* 이 줄은 문장이 아니므로 평가 게임을 할 수 없습니다.\n\n게임은 자유 변수가 없는 문장으로만 합니다. 문장을 쓰고 확인을 누른 뒤에 다시 해 보세요. */;

static void Explain(WindowHandle main, const char* text)
{
    MessageBox(main, text, BOX_CAPTION, BOX_OK | BOX_ICON_INFORMATION);
}

void RunGameCommand(WindowHandle main)
{
    if (GameWindow != nullptr && IsWindow(GameWindow)) {
        ShowWindow(GameWindow);
        SetFocus(GameWindow);
        return;
    }
    // An object being dragged is out of the world: put it back first.
    if (RurAvezoWindow != nullptr)
        CallOffBoardDrag(RurAvezoWindow);
    InspectionResult result;
    if (!InspectLine(DocumentContext(), CurrentLine, &result))
        return;
    int answer = 0;
    if (!InspectorMarkedTruth(CurrentLine, &answer)) {
        Explain(main, ANSWER_FIRST);
        return;
    }
    if (!result.sentence) {
        Explain(main, NOT_A_SENTENCE);
        return;
    }
    OpenGameWindow(main, CurrentLine, answer);
}

void EndGame()
{
    if (GameWindow != nullptr && IsWindow(GameWindow))
        DestroyWindow(GameWindow);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the sentence at the top of the evaluation
// game's window: a long one is shown whole, wrapped over as many rows as it
// takes, above the history, which moves down to make room; only in a window
// made too short for it is it cut, with "…" on its last row, and then a
// screen reader is told the whole of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panels/game_window.h"
#include "panels/handles.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sem_document.h"
#include "tests/support/test_output.h"

namespace {

// A sentence of 136 characters (177 bytes).
const char* const LONG_SENTENCE =
    "(((∃x (원(x) ∧ 크다(x)) ∧ ∃y (사각형(y) ∧ 작다(y))) ∧ (∀z (삼각형(z) → 중간(z)) ∨ "
    "∃u (원(u) ∧ 더크다(u, a)))) ∧ (∼∃v (원(v) ∧ 오른쪽(v, b)) ∨ ∼가운데(a, b, a)))";

std::string WithoutSpaces(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

class GameSentence : public QuilloApp {
protected:
    ScratchFolder folder{"quillo-sentence"};
    void SetUp() override
    {
        std::string path = folder / "long.sem";
        ASSERT_TRUE(WriteSemDocument(path, {LONG_SENTENCE},
                                     {{1, 1, MakeKind(SHAPE_SQUARE, SIZE_SMALL), 1},
                                      {4, 2, MakeKind(SHAPE_CIRCLE, SIZE_LARGE), 2}}));
        Start(path.c_str());
        PressInspectorButton(InspectorWindow, InspectorYes(2));
        PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
        TestKey('G', ACCEL_CONTROL, "");
        ProcessPendingEvents();
        std::string boxes;
        for (const TestBox& b : TestTakeBoxes())
            boxes += Utf8(b.text) + "\n";
        ASSERT_NE(GameWindow, nullptr) << boxes;
    }

    // The rows drawn above the history: the sentence's.
    std::vector<TestText> SentenceRows()
    {
        int historyTop = TestWindowRect(GetChildWindow(GameWindow, GAME_HISTORY_ID)).top;
        std::vector<TestText> rows;
        for (const TestText& t : TestTextsShown(GameWindow))
            if (t.rect.top < historyTop)
                rows.push_back(t);
        return rows;
    }
};

TEST_F(GameSentence, ALongSentenceIsShownWholeAboveTheHistory)
{
    std::vector<TestText> rows = SentenceRows();
    ASSERT_GT(rows.size(), 3u);
    std::string shown;
    for (const TestText& t : rows) {
        shown += t.text;
        EXPECT_LE(t.rect.right, GetClientRect(GameWindow).right) << Utf8(t.text);
    }
    EXPECT_EQ(WithoutSpaces(Utf8(shown)), WithoutSpaces(std::string("문장: ") + LONG_SENTENCE));
    EXPECT_EQ(Utf8(rows[0].text).rfind("문장: ", 0), 0u);
    // The history below the last row, with room for its steps still.
    Rect history = TestWindowRect(GetChildWindow(GameWindow, GAME_HISTORY_ID));
    EXPECT_GE(history.top, rows.back().rect.bottom);
    EXPECT_GE(history.bottom - history.top, 10 * (rows[0].rect.bottom - rows[0].rect.top));
    // Whole on the screen, it is not said again.
    EXPECT_EQ(Utf8(TestAccessibleDescription(GameWindow)).find(LONG_SENTENCE), std::string::npos);
    EXPECT_EQ(TestSavePng(GameWindow, TestOutputPath("game-long-sentence.png").c_str()), 1);
}

TEST_F(GameSentence, InAWindowTooShortItEndsInAnEllipsisAndIsSaidWhole)
{
    Rect place = GetWindowRect(GameWindow);
    MoveWindow(GameWindow, place.left, place.top, 340, 330, 1);
    ProcessPendingEvents();
    std::vector<TestText> rows = SentenceRows();
    ASSERT_EQ(rows.size(), 3u);
    std::string last = Utf8(rows.back().text);
    EXPECT_EQ(last.substr(last.size() - std::string("…").size()), "…") << last;
    EXPECT_LE(rows.back().rect.right, GetClientRect(GameWindow).right);
    EXPECT_EQ(Utf8(TestAccessibleDescription(GameWindow)).rfind(std::string("문장: ") + LONG_SENTENCE, 0), 0u)
        << Utf8(TestAccessibleDescription(GameWindow));
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The help page's editing keys against the running program: the keys it
// names (<kbd>, other than the accelerators and the typing keys) are exactly
// the keys that change the formula editor's text or caret, each pressed
// through the toolkit's real event path; a key it names with Shift does
// something else than the key alone. The accelerators and the typing keys
// are held against their tables by help_page_test.
//
// Set QUILLO_HELP_PAGE to run the check against another copy of the page.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "resources/menus.h"
#include "tests/support/app_fixture.h"
#include "tests/support/help_page.h"

namespace {

// What the page's key names mean.
const std::map<std::string, int> KeyNames = {
    /* name         virtual key */
    {"Enter", KEY_RETURN},   {"Delete", KEY_DELETE}, {"Backspace", KEY_BACK}, {"Home", KEY_HOME},
    {"End", KEY_END},        {"←", KEY_LEFT},        {"→", KEY_RIGHT},        {"↑", KEY_UP},
    {"↓", KEY_DOWN},         {"Tab", KEY_TAB},       {"Esc", KEY_ESCAPE},     {"Insert", KEY_INSERT},
    {"Page Up", KEY_PRIOR},  {"Page Down", KEY_NEXT},
};

// The editor's text and caret.
struct EditorState {
    std::vector<std::string> lines;
    int row, column;
    bool operator==(const EditorState&) const = default;
};

EditorState CurrentState()
{
    EditorState state{{}, CaretRow, CaretColumn};
    for (int i = 0; i < FormulaLines.count; i++)
        state.lines.push_back(i == CaretRow ? CurrentLine : FormulaLines.lines[i]);
    return state;
}

class HelpKeys : public QuilloApp {
protected:
    // Three lines with the caret inside the middle one, where every editing
    // key has something to do; set through the model, shown by a repaint.
    void Prepare()
    {
        ClearEditor();
        for (const char* text : {"ab", "cd", "ef"}) {
            if (text[0] != 'a')
                NewLine();
            InsertText(text, 2);
        }
        MoveUp();
        MoveHome();
        MoveRight();
        InvalidateRect(FormulaWindow, nullptr, 1);
        ProcessPendingEvents();
    }
    // The state after the key, from the prepared one.
    EditorState After(int key, int modifiers)
    {
        Prepare();
        TestKey(key, modifiers, "");
        ProcessPendingEvents();
        return CurrentState();
    }
};

TEST_F(HelpKeys, EditingKeysAreThoseTheEditorActsOn)
{
    std::string page = ReadHelpPage();
    ASSERT_FALSE(page.empty()) << "the help page cannot be read";
    std::set<std::string> accelerators;
    for (int i = 0; i < QuilloAcceleratorCount; i++)
        accelerators.insert(AcceleratorLabel(QuilloAccelerators[i]));
    std::set<int> named, namedWithShift;
    // The board's keys have a table of their own, held against the board by
    // tests/board/keyboard_test.cpp.
    size_t board = page.find("<table class=\"boardkeys\"");
    if (board != std::string::npos)
        page.erase(board, page.find("</table>", board) - board);
    for (const std::string& key : MarkedTexts(page, "<kbd>")) {
        if (accelerators.count(key))
            continue;
        bool shift = key.rfind("Shift+", 0) == 0;
        auto it = KeyNames.find(shift ? key.substr(6) : key);
        if (it == KeyNames.end()) {
            ADD_FAILURE() << "the help names the key \"" << key << "\", which the test does not know";
            continue;
        }
        (shift ? namedWithShift : named).insert(it->second);
    }

    Start();
    SetFocus(FormulaWindow);
    Prepare();
    const EditorState prepared = CurrentState();
    ASSERT_EQ(prepared, (EditorState{{"ab", "cd", "ef"}, 1, 1}));
    // Every key the platform can report, but the ones that type (letters,
    // digits and Space, held against the typing table), the modifiers
    // themselves and the accelerators.
    std::set<int> acting;
    for (int key = 1; key < KEY_OTHER; key++) {
        bool types = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == KEY_SPACE;
        bool modifier = key == KEY_SHIFT || key == KEY_CONTROL || key == KEY_ALT;
        bool accelerator = false;
        for (int i = 0; i < QuilloAcceleratorCount; i++)
            accelerator |= QuilloAccelerators[i].key == key && QuilloAccelerators[i].modifiers == 0;
        if (types || modifier || accelerator)
            continue;
        if (!(After(key, 0) == prepared))
            acting.insert(key);
    }
    EXPECT_EQ(named, acting) << "the help's editing keys are not the keys the editor acts on";
    for (int key : namedWithShift)
        EXPECT_FALSE(After(key, ACCEL_SHIFT) == After(key, 0)) << "Shift changes nothing for key " << key;
}

} // namespace

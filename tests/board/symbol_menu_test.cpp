// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the symbol menu (편집: 기호 넣기..., Ctrl+K) as a
// keyboard's user meets it: the real pop-up on the screen, its groups opened
// and its items taken with their mnemonics, each typing into the editor as a
// click on its key does (the key flashes). Then the table itself: every key
// of the keyboard once, under its group, its item led by the key's label,
// every mnemonic of a menu its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "panels/editor_model.h"
#include "panels/keyboard.h"
#include "resources/symbol_menu.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/key_flash.h"
#include "tests/support/watchdog.h"

namespace {

// What the user does while the menu is up (the characters typed, a key
// each), and what was seen meanwhile.
std::string KeysInTheMenu;
std::vector<std::string> MenusSeen; // the title of the menu on the screen before each key
int MenuStillOpen = 0;              // the keys left a menu open (closed here with Escape)

void PressTheKeys()
{
    for (char key : KeysInTheMenu) {
        std::string title;
        TestMenuShown(&title);
        MenusSeen.push_back(Utf8(title));
        TestType(std::string(1, key).c_str());
    }
    for (int i = 0; i < 4 && TestMenuShown(nullptr); i++) {
        MenuStillOpen = 1;
        TestKey(KEY_ESCAPE, 0, "");
    }
}

int Flashes = 0;
void CountFlash(int) { Flashes++; }

class SymbolMenu : public QuilloApp {
protected:
    void SetUp() override
    {
        Start();
        ASSERT_TRUE(ProgramRunning());
        previousPause = SetKeyFlashPause(CountFlash);
    }
    void TearDown() override
    {
        TestShowForReal(0);
        TestWhenPopupMenuShown(nullptr);
        SetKeyFlashPause(previousPause);
        QuilloApp::TearDown();
    }

    // Ctrl+K with the real menu on the screen, the keys pressed in it.
    void ChooseFromTheMenu(const std::string& keys)
    {
        KeysInTheMenu = keys;
        MenusSeen.clear();
        MenuStillOpen = 0;
        TestShowForReal(1);
        TestWhenPopupMenuShown(PressTheKeys);
        {
            Watchdog guard("the symbol menu, closed by its keys or by Escape");
            TestKey('K', ACCEL_CONTROL, "");
            ProcessPendingEvents();
        }
        TestShowForReal(0);
    }

    KeyFlashPause previousPause = nullptr;
};

// Each symbol two keys into the menu (∃: Ctrl+K, Q, E), typed where the
// caret is, as a click on its key types it.
TEST_F(SymbolMenu, AnyKeyIsTwoMnemonicsAwayAndTypesAsAClickDoes)
{
    const struct {
        std::string keys;
        const char* group;  // the sub-menu shown at the second key
        const char* typed;  // what the line holds afterwards
    } cases[] = {
        {"qe", "양화사 (&Q)", "∃"},
        {"qa", "양화사 (&Q)", "∃∀"},
        {"nx", "이름·변수·괄호 (&N)", "∃∀x"},
        {"ce", "연결사 (&C)", "∃∀x↔"},
        {"pw", "술어 (&P)", "∃∀x↔가운데"},
        {"n(", "이름·변수·괄호 (&N)", "∃∀x↔가운데("},
        {"p=", "술어 (&P)", "∃∀x↔가운데(＝"},
        {"pa", "술어 (&P)", "∃∀x↔가운데(＝작다"},
        {"cn", "연결사 (&C)", "∃∀x↔가운데(＝작다∼"},
        {"b", "", "∃∀x↔가운데(＝작다"}, // Backspc, at the top
    };
    int flashes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Flashes = 0;
        ChooseFromTheMenu(c.keys);
        EXPECT_EQ(MenuStillOpen, 0) << "the keys chose nothing";
        ASSERT_EQ(MenusSeen.size(), c.keys.size());
        EXPECT_EQ(MenusSeen[0], "") << "Ctrl+K opens the menu of groups";
        if (c.keys.size() > 1) {
            EXPECT_EQ(MenusSeen[1], c.group);
        }
        EXPECT_EQ(Utf8(CurrentLine), c.typed);
        EXPECT_EQ(Flashes, 1) << "the key flashes as when clicked";
        flashes += Flashes;
    }
    EXPECT_EQ(flashes, (int)(sizeof cases / sizeof cases[0]));
}

// The table: the four groups and the keys that edit; every key of the
// keyboard once, in its group, its item led by the key's label; one
// mnemonic to an item, none twice in a menu.
TEST(SymbolMenuTable, EveryKeyOnceInItsGroupWithAMnemonicOfItsOwn)
{
    const std::vector<std::string> groups = {"연결사 (&C)", "양화사 (&Q)", "술어 (&P)", "이름·변수·괄호 (&N)"};
    // The group of each key code (an index into KeyText); -1 the top level.
    auto groupOf = [](int code) {
        if (code <= 4)
            return 0; // ∼ ∧ ∨ → ↔
        if (code <= 6)
            return 1; // ∀ ∃
        if (code <= 21)
            return 2; // ＝ ≠ and the predicate words
        if (code <= 30)
            return 3; // a b c ( ) , x y z
        return -1;    // Backspc, Del, Enter
    };
    std::vector<int> seen(KEY_TEXT_COUNT, 0);
    std::vector<std::set<char>> mnemonics(1); // one set for each open menu
    std::vector<std::string> topGroups;
    int group = -1;
    for (int i = 0; i < SymbolMenuRowCount; i++) {
        const MenuRow& row = SymbolMenuRows[i];
        std::string text = row.text;
        SCOPED_TRACE(Utf8(text));
        if (row.kind == MENU_END) {
            ASSERT_GT(mnemonics.size(), 1u);
            mnemonics.pop_back();
            group = -1;
            continue;
        }
        if (row.kind == MENU_SEPARATOR)
            continue;
        size_t amp = text.find('&');
        ASSERT_NE(amp, std::string::npos) << "no mnemonic";
        EXPECT_EQ(text.find('&', amp + 1), std::string::npos) << "two mnemonics";
        char mnemonic = (char)toupper((unsigned char)text[amp + 1]);
        EXPECT_TRUE(mnemonics.back().insert(mnemonic).second) << "mnemonic " << mnemonic << " twice";
        if (row.kind == MENU_POPUP) {
            ASSERT_EQ(mnemonics.size(), 1u) << "a group inside a group";
            topGroups.push_back(Utf8(text));
            group = (int)topGroups.size() - 1;
            mnemonics.emplace_back();
            continue;
        }
        int code = row.command - SymbolMenuCommand(0);
        ASSERT_TRUE(code >= 0 && code < KEY_TEXT_COUNT) << row.command;
        seen[(size_t)code]++;
        EXPECT_EQ(group, groupOf(code)) << "key " << code;
        std::string label = text;
        label.erase(label.find('&'), 1);
        EXPECT_EQ(label.rfind(KeyText[code], 0), 0u) << Utf8(label) << " is not led by " << Utf8(KeyText[code]);
    }
    EXPECT_EQ(mnemonics.size(), 1u) << "a group left open";
    EXPECT_EQ(topGroups, groups);
    for (int code = 0; code < KEY_TEXT_COUNT; code++)
        EXPECT_EQ(seen[(size_t)code], 1) << "key " << code << " (" << Utf8(KeyText[code]) << ")";
}

} // namespace

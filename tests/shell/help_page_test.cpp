// SPDX-License-Identifier: GPL-3.0-or-later
// The help page against the program's own tables, without a display: every
// menu item and pop-up item it names is a row of that menu, with the names
// the menu shows, and every row is named; its shortcut table pairs each
// accelerator with the menu item of the same command; the keys it says type
// are exactly the characters the editor's model takes, and what each puts
// in; its symbol-keyboard keys are the keyboard's labels.
//
// Set QUILLO_HELP_PAGE to run the checks against another copy of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "panels/editor_model.h"
#include "resources/menus.h"
#include "resources/ruravezo_menu.h"
#include "tests/support/help_page.h"

namespace {

// One item or sub-menu of a menu table, as the menu shows it.
struct MenuEntry {
    std::string name;     // UTF-8, without the mnemonic
    std::string keyLabel; // the key shown beside it, if any
    std::string parent;   // the name of the sub-menu holding it ("" at the top)
    int command;          // 0 for a sub-menu
};

std::vector<MenuEntry> MenuEntries(const MenuRow* rows, int count)
{
    std::vector<MenuEntry> entries;
    std::vector<std::string> open; // the sub-menus around the row
    for (int i = 0; i < count; i++) {
        const MenuRow& row = rows[i];
        if (row.kind == MENU_END) {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        // A status row tells something and is no item to choose; the help
        // says in words what it shows.
        if (row.kind == MENU_SEPARATOR || row.kind == MENU_STATUS)
            continue;
        ShownMenuText shown = ShowMenuText(row.text);
        entries.push_back({shown.name, shown.keyLabel, open.empty() ? "" : open.back(),
                           row.kind == MENU_ITEM ? row.command : 0});
        if (row.kind == MENU_POPUP)
            open.push_back(shown.name);
    }
    return entries;
}

const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, const std::string& name)
{
    for (const MenuEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

class HelpPage : public ::testing::Test {
protected:
    std::string page = ReadHelpPage();
    void SetUp() override { ASSERT_FALSE(page.empty()) << "the help page cannot be read"; }

    // The names marked with `open` are exactly the entries' names.
    void ExpectNamesExactly(const std::string& open, const std::vector<MenuEntry>& entries)
    {
        std::set<std::string> named;
        for (const std::string& name : MarkedTexts(page, open)) {
            named.insert(name);
            EXPECT_NE(FindEntry(entries, name), nullptr) << "the help names \"" << name << "\", no item of the menu";
        }
        for (const MenuEntry& e : entries)
            EXPECT_TRUE(named.count(e.name)) << "the help never names the menu's \"" << e.name << "\"";
    }
};

TEST_F(HelpPage, NamesEveryItemOfTheMainMenuByItsOwnText)
{
    ExpectNamesExactly("<span class=\"menu\">", MenuEntries(QuilloMenuRows, QuilloMenuRowCount));
}

TEST_F(HelpPage, NamesEveryItemOfTheBoardsPopupMenuByItsOwnText)
{
    ExpectNamesExactly("<span class=\"popup\">", MenuEntries(RurAvezoMenuRows, RurAvezoMenuRowCount));
}

// Each row of the shortcut table: one key, the menu item of the accelerator's
// command (showing that key) and the sub-menu that holds it. Every
// accelerator has its row, and every other key the page names that looks
// like a shortcut is one.
TEST_F(HelpPage, ShortcutsAreTheAcceleratorsWithTheirMenuItems)
{
    std::vector<MenuEntry> menu = MenuEntries(QuilloMenuRows, QuilloMenuRowCount);
    std::map<std::string, int> accelerators; // label -> command
    for (int i = 0; i < QuilloAcceleratorCount; i++) {
        std::string label = AcceleratorLabel(QuilloAccelerators[i]);
        ASSERT_FALSE(label.empty()) << "accelerator " << i << " has no name the test knows";
        accelerators[label] = QuilloAccelerators[i].command;
    }
    std::set<std::string> rowsFor;
    for (const std::string& row : TableRows(page, "shortcuts")) {
        if (row.find("<td") == std::string::npos)
            continue; // the heading
        std::vector<std::string> keys = MarkedTexts(row, "<kbd>");
        ASSERT_EQ(keys.size(), 1u) << PlainText(row);
        const std::string& key = keys[0];
        ASSERT_TRUE(accelerators.count(key)) << "the help's shortcut " << key << " is no accelerator";
        rowsFor.insert(key);
        const MenuEntry* item = nullptr;
        std::vector<std::string> named = MarkedTexts(row, "<span class=\"menu\">");
        for (const std::string& name : named) {
            const MenuEntry* e = FindEntry(menu, name);
            if (e != nullptr && e->command != 0)
                item = e;
        }
        ASSERT_NE(item, nullptr) << key << ": the row names no menu item";
        EXPECT_EQ(item->command, accelerators[key]) << key << " does not do what \"" << item->name << "\" does";
        // An item may have a second key (다시 하기: Ctrl+Y, and Ctrl+Shift+Z);
        // the menu shows one of the item's own keys.
        EXPECT_TRUE(item->keyLabel == key ||
                    (accelerators.count(item->keyLabel) && accelerators[item->keyLabel] == accelerators[key]))
            << "the menu shows \"" << item->name << "\" with another key";
        EXPECT_NE(std::find(named.begin(), named.end(), item->parent), named.end())
            << key << ": \"" << item->name << "\" is in the menu \"" << item->parent << "\"";
    }
    for (const auto& [label, command] : accelerators)
        EXPECT_TRUE(rowsFor.count(label)) << "the shortcut table lacks " << label;
    for (const std::string& key : MarkedTexts(page, "<kbd>")) {
        bool shortcutLike =
            key.rfind("Alt+", 0) == 0 || key.rfind("Ctrl+", 0) == 0 || std::regex_match(key, std::regex("F[0-9]+"));
        EXPECT_TRUE(!shortcutLike || accelerators.count(key)) << "the help names " << key << ", no accelerator";
    }
}

// The set comes from the model itself: every character value 1..127 typed
// into an empty line, kept when something went in.
std::map<char, std::string> CharactersTheEditorTypes()
{
    std::map<char, std::string> typed;
    SetUpFormulaLines();
    for (int c = 1; c < 128; c++) {
        ClearEditor();
        if (TypeChar(c, 0).kind == EDIT_INSERTED)
            typed[(char)c] = Utf8(CurrentLine);
    }
    ClearEditor();
    DocumentModified = 0;
    return typed;
}

// A typing key as the page names it: the character itself, or "Space".
char KeyCharacter(const std::string& name)
{
    if (name == "Space")
        return ' ';
    return name.size() == 1 ? name[0] : 0;
}

TEST_F(HelpPage, TypingKeysAreExactlyTheCharactersTheEditorTakes)
{
    std::map<char, std::string> typed = CharactersTheEditorTypes();
    ASSERT_FALSE(typed.empty());
    std::set<char> named;
    for (const std::string& row : TableRows(page, "typing")) {
        for (const std::string& name : MarkedTexts(row, "<kbd class=\"type\">")) {
            char c = KeyCharacter(name);
            ASSERT_NE(c, 0) << "the typing key \"" << name << "\" is no character";
            named.insert(c);
            auto it = typed.find(c);
            if (it == typed.end()) {
                ADD_FAILURE() << "the help says " << name << " types, the editor takes nothing from it";
                continue;
            }
            // A key that puts in another text than its own says which in its row.
            if (it->second != std::string(1, c)) {
                EXPECT_NE(PlainText(row).find(it->second), std::string::npos)
                    << name << " puts in " << it->second << ", which its row does not say";
            }
        }
    }
    for (const auto& [c, text] : typed)
        EXPECT_TRUE(named.count(c)) << "the editor types '" << c << "' (" << text << "), the help's table lacks it";
    EXPECT_EQ(MarkedTexts(page, "<kbd class=\"type\">").size(), named.size())
        << "typing keys are named twice or outside the typing table";
}

TEST_F(HelpPage, SymbolKeyboardKeysAreTheKeyboardsLabels)
{
    std::set<std::string> labels;
    for (int code = 0; code < KEY_TEXT_COUNT; code++)
        labels.insert(Utf8(KeyText[code]));
    std::set<std::string> named;
    for (const std::string& key : MarkedTexts(page, "<span class=\"symkey\">")) {
        named.insert(key);
        EXPECT_TRUE(labels.count(key)) << "the symbol keyboard has no key " << key;
    }
    EXPECT_EQ(named, labels) << "the help lists the symbol keyboard's keys incompletely";
}

} // namespace

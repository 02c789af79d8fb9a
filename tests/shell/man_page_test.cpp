// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page quillo(1) against the program's own tables, without a
// display: its 메뉴 section has a sub-section for each menu of the menu bar,
// in the menu's order, with a tagged paragraph for each item, named as the
// menu shows it and followed by exactly the keys of the accelerator table
// that give the item's command; its board keys are the rows of the help
// page's board-key table, row by row.
//
// Set QUILLO_MAN_PAGE to run the checks against another copy of the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/menus.h"
#include "tests/support/help_page.h"

#ifndef QUILLO_MAN_SOURCE
#error "QUILLO_MAN_SOURCE must name packaging/quillo.1.in"
#endif

namespace {

std::vector<std::string> ReadManLines()
{
    const char* path = std::getenv("QUILLO_MAN_PAGE");
    std::ifstream in(path && *path ? path : QUILLO_MAN_SOURCE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text of a roff word as the reader sees it: the few escapes the page
// uses in key names turned into their characters.
std::string Unescape(std::string word)
{
    const std::pair<const char*, const char*> escapes[] = {
        {"\\(<-", "←"}, {"\\(->", "→"}, {"\\(ua", "↑"}, {"\\(da", "↓"}, {"\\(en", "–"}, {"\\-", "-"}, {"\\%", ""}};
    for (const auto& [escape, character] : escapes)
        for (size_t at; (at = word.find(escape)) != std::string::npos;)
            word.replace(at, std::string(escape).size(), character);
    return word;
}

// The arguments of a request line (".BR a "b c" d"): quoted or bare words.
std::vector<std::string> Arguments(const std::string& line)
{
    std::vector<std::string> args;
    size_t at = line.find(' ');
    while (at != std::string::npos && at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            at++;
        if (at >= line.size())
            break;
        size_t end;
        if (line[at] == '"') {
            end = line.find('"', at + 1);
            args.push_back(line.substr(at + 1, end - at - 1));
            at = end == std::string::npos ? end : end + 1;
        } else {
            end = line.find(' ', at);
            args.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return args;
}

// One tagged paragraph's tag: the name (.B NAME, or the first word of
// .BR NAME ", " KEY ", " KEY...) and the keys after it.
struct Tag {
    std::string section, subsection;
    std::string name;
    std::vector<std::string> keys;
};

std::vector<Tag> Tags(const std::vector<std::string>& lines)
{
    std::vector<Tag> tags;
    std::string section, subsection;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        if (line.rfind(".SH ", 0) == 0) {
            section = Unescape(line.substr(4));
            subsection.clear();
        } else if (line.rfind(".SS ", 0) == 0) {
            subsection = Unescape(line.substr(4));
        } else if (line == ".TP" && i + 1 < lines.size()) {
            const std::string& tag = lines[i + 1];
            Tag t{section, subsection, "", {}};
            if (tag.rfind(".B ", 0) == 0) {
                std::string rest = tag.substr(3);
                if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
                    rest = rest.substr(1, rest.size() - 2);
                t.name = Unescape(rest);
            } else if (tag.rfind(".BR ", 0) == 0) {
                std::vector<std::string> args = Arguments(tag);
                t.name = args.empty() ? "" : Unescape(args[0]);
                for (size_t a = 2; a < args.size(); a += 2)
                    t.keys.push_back(Unescape(args[a]));
            } else {
                t.name = Unescape(tag);
            }
            tags.push_back(t);
        }
    }
    return tags;
}

// The words of a tag that name keys: its name and keys, split at spaces.
std::vector<std::string> KeyWords(const Tag& t)
{
    std::vector<std::string> words;
    for (const std::string& part : [&] {
             std::vector<std::string> all{t.name};
             all.insert(all.end(), t.keys.begin(), t.keys.end());
             return all;
         }()) {
        std::istringstream in(part);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    return words;
}

class ManPage : public ::testing::Test {
protected:
    std::vector<std::string> lines = ReadManLines();
    std::vector<Tag> tags = Tags(lines);
    void SetUp() override { ASSERT_FALSE(lines.empty()) << "the manual page cannot be read"; }
};

TEST_F(ManPage, DescribesEveryMenuItemWithItsKeys)
{
    // The menu bar's menus and items as the program shows them.
    std::vector<std::pair<std::string, std::vector<Tag>>> menus; // menu name, its items
    for (int i = 0; i < QuilloMenuRowCount; i++) {
        const MenuRow& row = QuilloMenuRows[i];
        if (row.kind == MENU_POPUP) {
            menus.push_back({ShowMenuText(row.text).name, {}});
        } else if (row.kind == MENU_ITEM) {
            Tag item{"", menus.back().first, ShowMenuText(row.text).name, {}};
            for (int a = 0; a < QuilloAcceleratorCount; a++)
                if (QuilloAccelerators[a].command == row.command)
                    item.keys.push_back(AcceleratorLabel(QuilloAccelerators[a]));
            menus.back().second.push_back(item);
        }
    }
    ASSERT_FALSE(menus.empty());

    std::vector<std::string> subsections;
    std::string section;
    for (const std::string& line : lines) {
        if (line.rfind(".SH ", 0) == 0)
            section = line.substr(4);
        else if (line.rfind(".SS ", 0) == 0 && section == "메뉴")
            subsections.push_back(Unescape(line.substr(4)));
    }
    std::vector<std::string> menuNames;
    for (const auto& [name, items] : menus)
        menuNames.push_back(name);
    EXPECT_EQ(subsections, menuNames) << "the 메뉴 section's sub-sections are not the menu bar's menus";

    for (const auto& [menu, items] : menus) {
        std::vector<Tag> described;
        for (const Tag& t : tags)
            if (t.section == "메뉴" && t.subsection == menu)
                described.push_back(t);
        std::vector<std::string> shown, named;
        for (const Tag& item : items)
            shown.push_back(item.name);
        for (const Tag& t : described)
            named.push_back(t.name);
        EXPECT_EQ(named, shown) << "the items described under " << menu << " are not the menu's";
        for (const Tag& item : items)
            for (const Tag& t : described)
                if (t.name == item.name) {
                    std::set<std::string> keys(t.keys.begin(), t.keys.end());
                    std::set<std::string> accelerators(item.keys.begin(), item.keys.end());
                    EXPECT_EQ(keys, accelerators) << "the keys given for " << menu << " – " << item.name;
                }
    }
}

TEST_F(ManPage, BoardKeysAreTheHelpsBoardKeyTable)
{
    std::string help = ReadHelpPage();
    ASSERT_FALSE(help.empty()) << "the help page cannot be read";
    std::vector<std::vector<std::string>> table;
    for (const std::string& row : TableRows(help, "boardkeys")) {
        std::vector<std::string> keys = MarkedTexts(row, "<kbd>");
        if (!keys.empty())
            table.push_back(keys);
    }
    ASSERT_FALSE(table.empty()) << "the help page has no board-key table";
    std::vector<std::vector<std::string>> described;
    for (const Tag& t : tags)
        if (t.section == "키" && t.subsection == "판")
            described.push_back(KeyWords(t));
    EXPECT_EQ(described, table);
}

} // namespace

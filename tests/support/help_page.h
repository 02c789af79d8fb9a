// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the help page's marked statements, for the tests that hold them
// against the program: the page's HTML source, the texts of its marked
// elements (<kbd> keys, <kbd class="type"> typing keys, <span class="menu">
// and <span class="popup"> menu items, <span class="symkey"> symbol-keyboard
// keys), the rows of a marked table, a menu row's shown name and key label,
// and an accelerator's label as a menu shows it. Plain types, no toolkit.
//
// The page is resources/help/quillo-help.html (UTF-8), or the file named by
// the environment variable QUILLO_HELP_PAGE, so that the same checks can be
// run against another copy of the page.
#pragma once

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/cp949.h"

#ifndef QUILLO_HELP_SOURCE
#error "QUILLO_HELP_SOURCE must name resources/help/quillo-help.html"
#endif

// The page's bytes; empty when it cannot be read.
inline std::string ReadHelpPage()
{
    const char* path = std::getenv("QUILLO_HELP_PAGE");
    std::ifstream in(path && *path ? path : QUILLO_HELP_SOURCE, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Markup out, the few entities the page uses decoded, as a reader sees it.
inline std::string PlainText(const std::string& html)
{
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string(entity).size(), character);
    return text;
}

// The texts of every element that opens exactly with `open` (for instance
// "<kbd>" or "<span class=\"menu\">"), in page order. Such elements do not
// nest in the page.
inline std::vector<std::string> MarkedTexts(const std::string& html, const std::string& open)
{
    std::string name = open.substr(1, open.find_first_of(" >") - 1);
    std::string close = "</" + name + ">";
    std::vector<std::string> texts;
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        size_t start = at + open.size();
        size_t end = html.find(close, start);
        if (end == std::string::npos)
            break;
        texts.push_back(PlainText(html.substr(start, end - start)));
        at = end;
    }
    return texts;
}

// The rows (<tr>...</tr>, as HTML) of the table that opens with
// <table class="tableClass"; none when the page has no such table.
inline std::vector<std::string> TableRows(const std::string& html, const std::string& tableClass)
{
    std::vector<std::string> rows;
    size_t table = html.find("<table class=\"" + tableClass + "\"");
    if (table == std::string::npos)
        return rows;
    size_t end = html.find("</table>", table);
    for (size_t at = html.find("<tr", table); at != std::string::npos && at < end; at = html.find("<tr", at + 1)) {
        size_t rowEnd = html.find("</tr>", at);
        rows.push_back(html.substr(at, rowEnd - at));
    }
    return rows;
}

// A menu row's text as the menu shows it, taken apart: the name (without its
// mnemonic "(&N)" or a bare "&") and the key label (after "\t", or a
// trailing parenthesis without "&" such as "(F1)"), both UTF-8.
struct ShownMenuText {
    std::string name;
    std::string keyLabel;
};
inline ShownMenuText ShowMenuText(const char* cp949)
{
    std::string text = Utf8(cp949);
    ShownMenuText shown;
    size_t tab = text.find('\t');
    if (tab != std::string::npos) {
        shown.keyLabel = text.substr(tab + 1);
        text.erase(tab);
    }
    text = std::regex_replace(text, std::regex(" ?\\(&.\\)"), "");
    std::smatch label;
    if (shown.keyLabel.empty() && std::regex_search(text, label, std::regex(" \\(([^&()]+)\\)$"))) {
        shown.keyLabel = label[1];
        text.erase((size_t)label.position(0));
    }
    text = std::regex_replace(text, std::regex("&"), "");
    shown.name = text;
    return shown;
}

// How a menu labels an accelerator: "F1", "Alt+X", "Ctrl+A" (a character
// code 1..26 is Ctrl with its letter); empty for a key it has no name for.
inline std::string AcceleratorLabel(const Accelerator& a)
{
    std::string prefix;
    if (a.modifiers & ACCEL_CONTROL)
        prefix += "Ctrl+";
    if (a.modifiers & ACCEL_ALT)
        prefix += "Alt+";
    if (a.modifiers & ACCEL_SHIFT)
        prefix += "Shift+";
    if (a.modifiers & ACCEL_CHAR) {
        if (a.key >= 1 && a.key <= 26)
            return "Ctrl+" + prefix + (char)('A' + a.key - 1);
        if (a.key > ' ' && a.key < 0x7F)
            return prefix + (char)a.key;
        return "";
    }
    if (a.key >= KEY_F1 && a.key < KEY_F1 + 12)
        return prefix + "F" + std::to_string(a.key - KEY_F1 + 1);
    if ((a.key >= 'A' && a.key <= 'Z') || (a.key >= '0' && a.key <= '9'))
        return prefix + (char)a.key;
    if (a.key == KEY_PLUS)
        return prefix + "+";
    if (a.key == KEY_MINUS)
        return prefix + "-";
    return "";
}

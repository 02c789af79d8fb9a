// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is which lines are well formed, the shape of the
// tree the parser builds for them (shown as symbol(children...)), the parent
// links, and the free-variable set that decides whether a line is a sentence.
#include <gtest/gtest.h>

#include <string>

#include "core/lexer.h"
#include "core/parser.h"
#include "core/symbols.h"
#include "support/cp949.h"
#include "support/report_recorder.h"
#include "tests/support/test_context.h"

namespace {

// A tree as text: the node's symbol, then its children in parentheses; the
// parent of every child is checked on the way.
std::string Show(const FormulaNode* node)
{
    std::string out = Utf8(SymbolTable[node->symbol].text);
    if (node->firstChild == nullptr)
        return out;
    out += "(";
    for (const FormulaNode* c = node->firstChild; c != nullptr; c = c->nextSibling) {
        if (c->parent != node)
            out += "!parent!";
        out += Show(c);
        if (c->nextSibling != nullptr)
            out += ",";
    }
    return out + ")";
}

// Lexes and parses a readable line: its tree as text, or "-" for no tree.
std::string ParseLine(const char* utf8, unsigned* freeSet = nullptr)
{
    TokenList list;
    int n = Lex(TestContext(), Cp949(utf8).c_str(), &list);
    if (n <= 0)
        return "lex failed";
    FormulaNode* tree = Parse(TestContext(), list.tokens, n);
    if (tree == nullptr)
        return "-";
    std::string shown = Show(tree);
    if (tree->parent != nullptr || tree->nextSibling != nullptr)
        shown += " !root links!";
    if (freeSet != nullptr)
        *freeSet = FreeVariables(tree);
    FreeTree(tree);
    return shown;
}

TEST(Parser, WellFormedLinesAndTheirTrees)
{
    const struct { const char* line; const char* tree; } rows[] = {
        {"x＝y", "＝(x,y)"},
        {"＝(x,y)", "＝(x,y)"},
        {"x ≠ y", "≠(x,y)"},
        {"a＝b", "＝(a,b)"},
        {"원(a)", "원(a)"},
        {"(원(a))", "원(a)"},
        {"((원(a)))", "원(a)"},
        {"가운데(a,b,c)", "가운데(a,b,c)"},
        {"∀x 원(x)", "∀(x(원(x)))"},
        {"∀x∃y 왼쪽(x,y)", "∀(x(∃(y(왼쪽(x,y)))))"},
        {"∀x (원(x) → 작다(x))", "∀(x(→(원(x),작다(x))))"},
        {"(원(a) ∧ 작다(a))", "∧(원(a),작다(a))"},
        {"((원(a) ∧ 작다(a)) ∧ 원(b))", "∧(∧(원(a),작다(a)),원(b))"},
        {"(원(a) ∨ (a＝b ↔ ∼b≠c))", "∨(원(a),↔(＝(a,b),∼(≠(b,c))))"},
        {"∼(원(a) ∧ 작다(a))", "∼(∧(원(a),작다(a)))"},
        {"∼∼원(c0)", "∼(∼(원(c0)))"},
        {"∀x 원(a)", "∀(x(원(a)))"},
        {"∀x (원(x) ∧ ∃x 작다(x))", "∀(x(∧(원(x),∃(x(작다(x))))))"},
        {"(∀x 원(x) ∧ 작다(x))", "∧(∀(x(원(x))),작다(x))"},
        {"더크다(c9, w)", "더크다(c9,w)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ParseLine(r.line), r.tree) << r.line;
}

TEST(Parser, LinesThatAreNotWellFormed)
{
    const char* rows[] = {
        "a", "원", "a＝", "원(", "＝", "x＝＝y", "a b",
        "(원(a) ∧ 작다(a)", "((원(a) ∧ 작다(a) ∧ 원(b))", "(원(a) ∧ 작다(a) ∧ 원(b))",
        "원(a) ∧ 작다(a)", "∼원(a) ∧ 작다(a)", "가운데(a,b)", "가운데(a,b,c,d)",
        "∀x 원(x) ∧ 작다(x)", "∀a 원(a)", "∀(x) 원(x)", "∀x", "∀",
        "왼쪽(a)", "원(a,b)", "원(원(a))", "원 a", "원((a))", "a 왼쪽 b", "원(a))",
        "(원(a)", "()", ")", ",", "(", "(원(a) ∼ 원(b))", "∧원(a)", "(원(a) ∧)",
        "원(a) 원(b)", "원(a,)", "원(,a)", "x", "∼", "(원(a) ∧ 원(b)",
    };
    for (const char* line : rows)
        EXPECT_EQ(ParseLine(line), "-") << line;
}

TEST(Parser, FreeVariableSets)
{
    const struct { const char* line; unsigned set; } rows[] = {
        {"원(x)", 0x80},
        {"왼쪽(y,w)", 0x44},
        {"원(c0)", 0x00},
        {"가운데(z,u,v)", 0x38},
        {"∀x (원(x) ∧ ∃y 왼쪽(x,y))", 0x00},
        {"(∀x 원(x) ∧ 작다(x))", 0x80},
        {"∀x (원(x) ∧ ∃x 작다(x))", 0x00},
        {"∃y 왼쪽(x,y)", 0x80},
        {"∀x 원(a)", 0x00},
        {"∼(x＝y ∨ ∀w 뒤(w,u))", 0xD0},
    };
    for (const auto& r : rows) {
        unsigned set = 0xFFFF;
        ASSERT_NE(ParseLine(r.line, &set), "-") << r.line;
        EXPECT_EQ(set, r.set) << r.line;
    }
}

// Parse gets its tokens from the lexer, but refuses any list it cannot hold
// or any index that is no symbol, without reading past what it was given.
TEST(Parser, ListsNoLexerMakesGiveNoTree)
{
    ReportRecorder recorder;
    int circle[] = {SYM_CIRCLE, SYM_LPAREN, SYM_A, SYM_RPAREN};
    FormulaNode* tree = Parse(TestContext(), circle, 4);
    ASSERT_NE(tree, nullptr);
    FreeTree(tree);
    EXPECT_EQ(Parse(TestContext(), circle, 3), nullptr);
    EXPECT_EQ(Parse(TestContext(), circle, 0), nullptr);
    EXPECT_EQ(Parse(TestContext(), circle, -1), nullptr);
    int many[MAX_TOKENS + 1] = {0};
    EXPECT_EQ(Parse(TestContext(), many, MAX_TOKENS + 1), nullptr);
    int bad[] = {SYM_CIRCLE, SYM_LPAREN, NO_SYMBOL, SYM_RPAREN};
    EXPECT_EQ(Parse(TestContext(), bad, 4), nullptr);
    int negative[] = {-1};
    EXPECT_EQ(Parse(TestContext(), negative, 1), nullptr);
    EXPECT_TRUE(recorder.reports().empty()); // syntax errors are never reported
}

TEST(Parser, BuildTreeLinksChildrenAndRefusesMoreThanThree)
{
    ReportRecorder recorder;
    FormulaNode* leaves[4];
    for (int i = 0; i < 4; i++)
        leaves[i] = BuildTree(TestContext(), nullptr, 0, SYM_A + i);
    EXPECT_EQ(BuildTree(TestContext(), leaves, 4, SYM_BETWEEN), nullptr);
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].fatal, 1);
    EXPECT_EQ(recorder.reports()[0].text, "Parse error in BuildTree(). Arity > 3.");
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(leaves[i]->nextSibling, nullptr); // left as they were

    FormulaNode* node = BuildTree(TestContext(), leaves, 3, SYM_BETWEEN);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Show(node), "가운데(a,b,c)");
    EXPECT_EQ(leaves[2]->nextSibling, nullptr);
    FreeTree(node);
    FreeTree(leaves[3]);
    FreeTree(nullptr);
}

// Every node of a long line is released, also when the parse fails late
// (the sanitizer build reports any node left behind).
TEST(Parser, FailedParsesReleaseWhatTheyBuilt)
{
    std::string deep;
    for (int i = 0; i < 40; i++)
        deep += "∀x";
    const std::string lines[] = {
        deep + "(원(x) ∧",            // runs out inside a group
        deep + "(원(x) ∧ 작다(x)) )", // a token left over
        "((((원(a) ∧ 원(b)) ∧ 원(c)) ∧ 원(d)) ∧ ",
        "∼∼∼∼∼∼∼∼(가운데(a,b,c) ∨ 가운데(a,b,)",
    };
    for (const std::string& line : lines)
        EXPECT_EQ(ParseLine(line.c_str()), "-") << line;
}

} // namespace

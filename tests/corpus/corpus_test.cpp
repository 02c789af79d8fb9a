// SPDX-License-Identifier: GPL-3.0-or-later
// The corpus of sentences that the tests and the benches share: every row
// a sentence of the language (it lexes, parses and is closed), and each
// sentence stated once: no name twice, and no line twice, within a suite or
// across the suites (lines compared as the symbols they lex to, so that
// spacing makes no new sentence).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "corpus/awkward_sentences.h"
#include "corpus/budget_suite.h"
#include "corpus/fasteval_suite.h"
#include "corpus/worst_suite.h"
#include "support/cp949.h"
#include "support/report_recorder.h"
#include "tests/support/test_context.h"

namespace {

struct Row {
    std::string where; // suite and name
    std::string line;  // cp949
};

std::vector<Row> SuiteRows()
{
    std::vector<Row> rows;
    for (const FastEvalSentence& s : FASTEVAL_SUITE)
        rows.push_back({std::string("fasteval_suite ") + s.name, s.line});
    for (const WorstSentence& s : WORST_SUITE)
        rows.push_back({std::string("worst_suite ") + s.name, Cp949(s.line)});
    for (const BudgetSentence& s : BUDGET_SUITE)
        rows.push_back({std::string("budget_suite ") + s.name, Cp949(s.line)});
    return rows;
}

// The symbols a line lexes to, as text ("" when it does not lex).
std::string Symbols(const std::string& line)
{
    TokenList tokens;
    int count = Lex(TestContext(), line.c_str(), &tokens);
    std::string key;
    for (int i = 0; i < count; i++)
        key += std::to_string(tokens.tokens[i]) + " ";
    return key;
}

TEST(Corpus, EveryRowIsASentenceOfTheLanguage)
{
    ReportRecorder recorder;
    std::vector<Row> rows = SuiteRows();
    for (const AwkwardSentence& s : AWKWARD_SENTENCES)
        rows.push_back({std::string("awkward_sentences ") + s.line, Cp949(s.line)});
    for (const Row& r : rows) {
        TokenList tokens;
        int count = Lex(TestContext(), r.line.c_str(), &tokens);
        ASSERT_GT(count, 0) << r.where;
        FormulaNode* tree = Parse(TestContext(), tokens.tokens, count);
        ASSERT_NE(tree, nullptr) << r.where;
        FreeTree(tree);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(Corpus, EachSentenceOnce)
{
    ReportRecorder recorder;
    std::map<std::string, std::string> byName, byLine;
    for (const Row& r : SuiteRows()) {
        auto named = byName.emplace(r.where, r.where);
        EXPECT_TRUE(named.second) << r.where << " is named twice";
        std::string key = Symbols(r.line);
        auto lined = byLine.emplace(key, r.where);
        EXPECT_TRUE(lined.second) << r.where << " is the sentence of " << lined.first->second;
    }
    std::map<std::string, int> pairs;
    for (const AwkwardSentence& s : AWKWARD_SENTENCES)
        EXPECT_EQ(++pairs[std::string(s.world) + "|" + Symbols(Cp949(s.line))], 1)
            << s.line << " in " << s.world << " twice";
    EXPECT_GT(byLine.size(), 50u);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the predicate table: every row against the
// vocabulary it names, and its converse and masks against the plain
// evaluator, which reads each atom as a student writes it (lexed and parsed)
// on every pair of squares, and for 가운데 every triple, of a world that
// holds every kind beside every other and empty squares too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/evaluator.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "core/predicates.h"
#include "core/symbols.h"
#include "support/report_recorder.h"
#include "tests/support/test_context.h"

namespace {

// Square c holds kind c % 10: 0 is an empty square, and every pair of the
// nine kinds stands on some pair of squares.
void FillEveryKind()
{
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        TestContext().world[c].kind = c % 10;
        TestContext().world[c].label = LABEL_NONE;
    }
}

// The atom of a row over the variables x, y, z, as the editor writes it:
// ＝ and ≠ between their arguments, every other predicate before them.
std::string AtomText(const PredicateRow& row, bool reversed)
{
    const char* order[3] = {"x", "y", "z"};
    if (reversed)
        std::swap(order[0], order[row.arity - 1]);
    if (row.test == TEST_SAME)
        return std::string(order[0]) + " " + row.word + " " + order[1];
    std::string text = std::string(row.word) + "(";
    for (int i = 0; i < row.arity; i++)
        text += std::string(i > 0 ? ", " : "") + order[i];
    return text + ")";
}

// The parsed tree of a text; the test fails when it is not a formula.
FormulaNode* ParseText(const std::string& text)
{
    TokenList list;
    int n = Lex(TestContext(), text.c_str(), &list);
    FormulaNode* tree = n > 0 ? Parse(TestContext(), list.tokens, n) : nullptr;
    EXPECT_NE(tree, nullptr) << text;
    return tree;
}

// The plain evaluator's value of an atom over x, y, z with x, y, z at the
// given squares.
int PlainValue(const FormulaNode* atom, const CellIndex* cells, int arity)
{
    VariableAssignment assignment;
    for (int v = 0; v < VARIABLE_COUNT; v++)
        assignment.slot[v] = NO_CELL;
    for (int i = 0; i < arity; i++)
        assignment.slot[SYM_X + i] = cells[i];
    return SemVal(TestContext(), &assignment, atom);
}

// Calls visit(cells) for every tuple of `arity` squares.
template <typename Visit>
void EveryTuple(int arity, Visit visit)
{
    CellIndex cells[3] = {0, 0, 0};
    int tuples = 1;
    for (int i = 0; i < arity; i++)
        tuples *= GRID_CELLS;
    for (int t = 0; t < tuples; t++) {
        for (int i = 0, rest = t; i < arity; i++, rest /= GRID_CELLS)
            cells[i] = rest % GRID_CELLS;
        visit(cells);
    }
}

TEST(PredicateTable, EveryPredicateOfTheVocabularyHasItsRowInOrder)
{
    int predicates = 0;
    for (int s = 0; s < SYMBOL_COUNT; s++) {
        const PredicateRow* row = PredicateOf(s);
        if (SymbolTable[s].symbolClass != SC_PREDICATE) {
            EXPECT_EQ(row, nullptr) << SymbolTable[s].text;
            continue;
        }
        predicates++;
        ASSERT_NE(row, nullptr) << SymbolTable[s].text;
        EXPECT_EQ(row->symbol, s);
        EXPECT_STREQ(row->word, SymbolTable[s].text);
        EXPECT_EQ(MatchExact(row->word), s) << row->word;
        EXPECT_EQ(row->arity, SymbolTable[s].arity) << row->word;
        EXPECT_NE(row->factHolds, nullptr);
        EXPECT_NE(row->factFails, nullptr);
        // A converse has the same arity and is the converse's converse.
        if (row->converse != NO_SYMBOL) {
            const PredicateRow* converse = PredicateOf(row->converse);
            ASSERT_NE(converse, nullptr) << row->word;
            EXPECT_EQ(converse->arity, row->arity) << row->word;
            EXPECT_EQ(converse->converse, s) << row->word;
        }
    }
    EXPECT_EQ(predicates, PREDICATE_COUNT);
    EXPECT_EQ(PredicateOf(NO_SYMBOL), nullptr);
    EXPECT_EQ(PredicateOf(-1), nullptr);
}

// Every row's own reading (PredicateHolds) and its converse against the
// plain evaluator, on every tuple of squares. A unary row has no converse; a
// binary or ternary one without a converse would be checked only by its
// reading.
TEST(PredicateTable, EveryRowAndItsConverseAgreeWithThePlainEvaluatorOnEveryTuple)
{
    ReportRecorder recorder;
    FillEveryKind();
    for (const PredicateRow& row : PredicateTable) {
        FormulaNode* atom = ParseText(AtomText(row, false));
        ASSERT_NE(atom, nullptr);
        FormulaNode* converse = nullptr;
        if (row.converse != NO_SYMBOL) {
            PredicateRow other = *PredicateOf(row.converse);
            converse = ParseText(AtomText(other, true));
            ASSERT_NE(converse, nullptr);
        }
        int held = 0, failed = 0, mismatches = 0;
        EveryTuple(row.arity, [&](const CellIndex* cells) {
            int plain = PlainValue(atom, cells, row.arity);
            (plain ? held : failed)++;
            if (PredicateHolds(TestContext().world.cells, row.symbol, cells) != plain ||
                (converse != nullptr && PlainValue(converse, cells, row.arity) != plain))
                mismatches++;
        });
        EXPECT_EQ(mismatches, 0) << row.word;
        // Every predicate holds of some squares and fails of others.
        EXPECT_GT(held, 0) << row.word;
        EXPECT_GT(failed, 0) << row.word;
        FreeTree(atom);
        FreeTree(converse);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

// The masks: bit o of PredicateMask(p, pos, cells) is the plain evaluator's
// value with o at argument pos and cells at the others, for every argument
// and every choice of the others.
TEST(PredicateTable, EveryMaskHoldsTheSquaresThePlainEvaluatorFinds)
{
    ReportRecorder recorder;
    FillEveryKind();
    for (const PredicateRow& row : PredicateTable) {
        FormulaNode* atom = ParseText(AtomText(row, false));
        ASSERT_NE(atom, nullptr);
        int mismatches = 0;
        for (int pos = 0; pos < row.arity; pos++)
            EveryTuple(row.arity, [&](const CellIndex* tuple) {
                if (tuple[pos] != 0)
                    return; // the others vary; the square at pos is the mask's
                CellIndex cells[3];
                memcpy(cells, tuple, sizeof cells);
                uint64_t mask = PredicateMask(TestContext().world.cells, row.symbol, pos, cells);
                for (CellIndex o = 0; o < GRID_CELLS; o++) {
                    cells[pos] = o;
                    if ((int)((mask >> o) & 1) != PlainValue(atom, cells, row.arity))
                        mismatches++;
                }
            });
        EXPECT_EQ(mismatches, 0) << row.word;
        FreeTree(atom);
    }
    EXPECT_EQ(PredicateMask(TestContext().world.cells, SYM_LEFT, 2, nullptr), 0u);
    EXPECT_EQ(PredicateMask(TestContext().world.cells, SYM_AND, 0, nullptr), 0u);
    EXPECT_TRUE(recorder.reports().empty());
}

} // namespace

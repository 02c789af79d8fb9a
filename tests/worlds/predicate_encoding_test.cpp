// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the world engine's encoding of each row of the
// predicate table: on boards of named objects, every atom over every pair
// (for 가운데 every triple) of distinct names is given the value the plain
// evaluator finds on the board, so that the engine must find the board
// itself, changing nothing; an encoding that disagrees with the evaluator
// on any of those squares asks for a change or finds no world at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/inspect.h"
#include "core/predicates.h"
#include "core/symbols.h"
#include "worlds/find_world.h"
#include "tests/support/test_context.h"

namespace {

// The atom of a row over the given names, as the editor writes it.
std::string AtomText(const PredicateRow& row, const std::vector<int>& labels)
{
    if (row.test == TEST_SAME)
        return std::string(LabelText(labels[0])) + " " + row.word + " " + LabelText(labels[1]);
    std::string text = std::string(row.word) + "(";
    for (int i = 0; i < row.arity; i++)
        text += std::string(i > 0 ? ", " : "") + LabelText(labels[i]);
    return text + ")";
}

// Board k: names 1..names on squares spread over the board, of kinds that
// vary with the square, so that the boards together hold names on squares
// of every column, row and kind.
void PlaceBoard(int k, int names, Cell* board)
{
    for (CellIndex c = 0; c < GRID_CELLS; c++)
        board[c] = {KIND_EMPTY, LABEL_NONE};
    for (int label = 1; label <= names; label++) {
        CellIndex c = (label * 17 + k * 5) % GRID_CELLS;
        while (board[c].kind != KIND_EMPTY)
            c = (c + 1) % GRID_CELLS;
        board[c] = {1 + (c + k) % KIND_MAX, (int16_t)label};
    }
}

TEST(PredicateEncoding, EveryRowGivesTheBoardThePlainEvaluatorReads)
{
    const int BOARDS = 4;
    for (const PredicateRow& row : PredicateTable) {
        const int names = row.arity == 3 ? 5 : 6;
        for (int k = 0; k < BOARDS; k++) {
            Cell board[GRID_CELLS];
            PlaceBoard(k, names, board);
            memcpy(TestContext().world.cells, board, sizeof TestContext().world.cells);
            std::vector<std::string> lines;
            std::vector<int> wanted;
            std::vector<int> labels(row.arity, 1);
            int tuples = 1;
            for (int i = 0; i < row.arity; i++)
                tuples *= names;
            int held = 0;
            for (int t = 0; t < tuples; t++) {
                for (int i = 0, rest = t; i < row.arity; i++, rest /= names)
                    labels[i] = 1 + rest % names;
                bool distinct = true;
                for (int i = 0; i < row.arity; i++)
                    for (int j = 0; j < i; j++)
                        distinct = distinct && labels[i] != labels[j];
                if (!distinct)
                    continue;
                lines.push_back(AtomText(row, labels));
                InspectionResult result = {0, 0, 0};
                ASSERT_EQ(InspectLine(TestContext(), lines.back().c_str(), &result), 1) << lines.back();
                wanted.push_back(result.isTrue);
                held += result.isTrue;
            }
            std::vector<WorldGoal> goals;
            for (size_t i = 0; i < lines.size(); i++)
                goals.push_back({lines[i].c_str(), wanted[i]});
            WorldSearchResult found;
            ASSERT_EQ(FindNearestWorld(board, goals.data(), (int)goals.size(), nullptr, &found), WORLD_FOUND)
                << row.word << " board " << k << ": " << found.detail;
            EXPECT_EQ(found.changes, 0) << row.word << " board " << k;
            if (row.arity > 1 && row.value != 1) {
                EXPECT_GT(held, 0) << row.word << " board " << k; // the board shows the predicate holding
            }
        }
    }
}

} // namespace

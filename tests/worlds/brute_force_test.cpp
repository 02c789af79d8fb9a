// SPDX-License-Identifier: GPL-3.0-or-later
// The world engine against brute force: for seeded random sentences on random
// boards, the least number of changed squares the engine finds equals the
// least that trying boards finds, on every board within one change of the
// given one (and, for some cases, within two). A board tried counts only
// when every sentence inspects with its wanted value, so names must be borne
// once, as in the engine's worlds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/inspect.h"
#include "document/user_report.h"
#include "core/world.h"
#include "support/cp949.h"
#include "support/random_corpus.h"
#include "worlds/find_world.h"
#include "tests/support/test_context.h"

namespace {

// The engine's cases: small sentences over x, y and z, a name one term in
// three, every identity in prefix form; boards of up to four objects, the
// first two named ones bearing a and b.
const SentenceShape SENTENCES = {.variables = 3, .nameOdds = 3, .identity = IDENTITY_PREFIX};
const BoardShape BOARDS = {.nameOdds = 2, .lastLabel = 2, .drawOddsFirst = true};

void DropReport(int, const char*) {}

struct Goals {
    std::vector<std::string> lines; // cp949
    std::vector<WorldGoal> goals;
};

bool Holds(const Goals& g)
{
    for (const WorldGoal& goal : g.goals) {
        InspectionResult result = {0, 0, 0};
        if (!InspectLine(TestContext(), goal.text, &result) || !result.sentence || result.isTrue != goal.wanted)
            return false;
    }
    return true;
}

// The contents a square may be given: empty, or each kind with no name, a
// name the sentences use, or the name it bore (any other name is no better).
std::vector<Cell> Alternatives(const Cell& was, const std::vector<int>& labels)
{
    std::vector<Cell> options = {{KIND_EMPTY, LABEL_NONE}};
    std::vector<int> names = labels;
    names.push_back(LABEL_NONE);
    if (was.kind != KIND_EMPTY && was.label != LABEL_NONE)
        names.push_back(was.label);
    for (int kind = 1; kind <= KIND_MAX; kind++)
        for (int label : names)
            options.push_back({kind, (int16_t)label});
    return options;
}

bool Differs(const Cell& a, const Cell& b)
{
    return (a.kind != KIND_EMPTY) != (b.kind != KIND_EMPTY) ||
           (a.kind != KIND_EMPTY && (a.kind != b.kind || a.label != b.label));
}

// The least number of changes, 0..limit, with which the goals hold, or
// limit + 1 when no board within limit changes makes them hold.
int BruteForceLeast(const Cell* given, const Goals& g, const std::vector<int>& labels, int limit)
{
    memcpy(TestContext().world.cells, given, sizeof TestContext().world.cells);
    if (Holds(g))
        return 0;
    std::vector<std::vector<Cell>> options;
    for (int c = 0; c < GRID_CELLS; c++)
        options.push_back(Alternatives(given[c], labels));
    for (int c = 0; c < GRID_CELLS; c++)
        for (const Cell& one : options[c]) {
            if (!Differs(given[c], one))
                continue;
            TestContext().world[c] = one;
            if (Holds(g))
                return 1;
            TestContext().world[c] = given[c];
        }
    if (limit < 2)
        return 2;
    for (int c = 0; c < GRID_CELLS; c++)
        for (const Cell& one : options[c]) {
            if (!Differs(given[c], one))
                continue;
            TestContext().world[c] = one;
            for (int d = c + 1; d < GRID_CELLS; d++)
                for (const Cell& two : options[d]) {
                    if (!Differs(given[d], two))
                        continue;
                    TestContext().world[d] = two;
                    if (Holds(g))
                        return 2;
                    TestContext().world[d] = given[d];
                }
            TestContext().world[c] = given[c];
        }
    return 3;
}

// One seeded case: a board of a few objects, some named, and one or two
// sentences over its names and perhaps one name no object bears yet.
struct Case {
    Cell board[GRID_CELLS];
    Goals goals;
    std::vector<int> labels;
    std::string shown;
};

Case MakeCase(Random* random, int quantifiers)
{
    Case made;
    int objects = 1 + (int)random->Next(4);
    std::vector<std::string> names = RandomBoard(random, BOARDS, objects, made.board);
    if (names.empty() || random->Next(4) == 0)
        names.push_back("c0"); // borne by no object yet
    int sentences = 1 + (int)random->Next(2);
    for (int i = 0; i < sentences; i++) {
        int size = 1 + (int)random->Next(3);
        std::string line = RandomSentence(random, SENTENCES, names, quantifiers, size);
        made.shown += " [" + line + "]";
        made.goals.lines.push_back(Cp949(line));
    }
    for (size_t i = 0; i < made.goals.lines.size(); i++)
        made.goals.goals.push_back({made.goals.lines[i].c_str(), (int)random->Next(2)});
    for (const std::string& name : names)
        for (int label = 1; label <= LABEL_MAX; label++)
            if (name == LabelText(label))
                made.labels.push_back(label);
    return made;
}

void Compare(Random* random, int cases, int quantifiers, int limit)
{
    ReportSink previous = SetReportSink(DropReport);
    int within = 0, beyond = 0, none = 0, atLimit = 0;
    for (int i = 0; i < cases; i++) {
        Case made = MakeCase(random, quantifiers);
        WorldSearchResult result;
        WorldSearchOutcome outcome = FindNearestWorld(made.board, made.goals.goals.data(),
                                                      (int)made.goals.goals.size(), nullptr, &result);
        ASSERT_TRUE(outcome == WORLD_FOUND || outcome == WORLD_NONE) << outcome << result.detail << made.shown;
        int engine = outcome == WORLD_FOUND ? result.changes : 1000;
        // Two changes are tried only where the engine found two: else one
        // change is enough to show that the engine's least is no less.
        int tried = engine <= limit ? limit : 1;
        int brute = BruteForceLeast(made.board, made.goals, made.labels, tried);
        if (brute <= tried)
            ASSERT_EQ(engine, brute) << "case " << i << made.shown;
        else
            ASSERT_GT(engine, tried) << "case " << i << made.shown;
        within += engine <= limit;
        atLimit += engine == limit;
        beyond += outcome == WORLD_FOUND && engine > limit;
        none += outcome == WORLD_NONE;
    }
    SetReportSink(previous);
    // The seeded cases reach every kind of answer.
    EXPECT_GT(within, cases / 4);
    EXPECT_GT(none + beyond, 0);
    EXPECT_GT(atLimit, 0);
}

TEST(WorldsAgainstBruteForce, EveryBoardWithinOneChange)
{
    Random random = {20260117};
    Compare(&random, 120, 2, 1);
}

TEST(WorldsAgainstBruteForce, EveryBoardWithinTwoChangesOnSmallCases)
{
    Random random = {917};
    Compare(&random, 40, 1, 2);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The world engine on sentences whose answers are known: tautologies and
// contradictions (no board), sentences needing one change, two, a new
// object, a name moved, names borne twice on the given board, and sentences
// that conflict. Every world found is inspected again here, and its numbers
// of changed squares and, among the boards with that least number, of
// changed properties (whether a square holds an object, its shape, size and
// name; an empty square has none of the three) compared with the least ones,
// worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/inspect.h"
#include "core/world.h"
#include "support/cp949.h"
#include "worlds/find_world.h"
#include "../core/world_fixture.h"
#include "tests/support/test_context.h"

namespace {

constexpr int NONE = -1; // no board gives the sentences their values

struct Wanted {
    const char* line; // readable UTF-8
    int value;
};

struct KnownCase {
    const char* name;
    std::vector<Placed> board;
    std::vector<Wanted> sentences;
    int leastChanges; // or NONE
    int leastProperties = 0;
};

// The properties that differ, counted here on their own as the comment at
// the top says, to check the engine's count too.
int PropertiesChanged(const Cell* before, const Cell* after)
{
    int changed = 0;
    for (int c = 0; c < GRID_CELLS; c++) {
        const Cell &b = before[c], &a = after[c];
        if ((b.kind == KIND_EMPTY) != (a.kind == KIND_EMPTY))
            changed += 3 + (b.kind != KIND_EMPTY && b.label != NAME_NONE) + (a.kind != KIND_EMPTY && a.label != NAME_NONE);
        else if (b.kind != KIND_EMPTY)
            changed += (KindShape(b.kind) != KindShape(a.kind)) + (KindSize(b.kind) != KindSize(a.kind)) +
                       (b.label != a.label);
    }
    return changed;
}

// Whether every sentence has its value on the world in TestContext().world.cells.
bool AllHold(const std::vector<std::string>& lines, const std::vector<Wanted>& sentences)
{
    for (size_t i = 0; i < lines.size(); i++) {
        InspectionResult result = {0, 0, 0};
        if (!InspectLine(TestContext(), lines[i].c_str(), &result) || !result.sentence || result.isTrue != sentences[i].value)
            return false;
    }
    return true;
}

std::string Describe(const Cell* cells)
{
    std::string text;
    for (int c = 0; c < GRID_CELLS; c++)
        if (cells[c].kind != KIND_EMPTY)
            text += " (" + std::to_string(CellColumn(c)) + "," + std::to_string(CellRow(c)) + ")=" +
                    std::to_string(cells[c].kind) + LabelText(cells[c].label);
    return text;
}

const KnownCase CASES[] = {
    {"TautologyCannotBeFalse", {{0, 0, BIG_CIRCLE, NAME_NONE}}, {{"∀x (원(x) ∨ ∼원(x))", 0}}, NONE},
    {"ContradictionCannotBeTrue", {}, {{"∃x (원(x) ∧ 사각형(x))", 1}}, NONE},
    {"IdentityOfANameCannotBeFalse", {{2, 2, SMALL_SQUARE, NAME_A}}, {{"a ＝ a", 0}}, NONE},
    {"LargerIsIrreflexive", {}, {{"∃x 더크다(x, x)", 1}}, NONE},
    {"BetweenNeedsThreeObjects", {}, {{"∃x∃y 가운데(x, y, x)", 1}}, NONE},
    {"AlreadyTrue", {{0, 0, BIG_CIRCLE, NAME_A}}, {{"원(a)", 1}}, 0, 0},
    {"OneKindChanged", {{0, 0, BIG_CIRCLE, NAME_A}}, {{"원(a)", 0}}, 1, 1},
    {"OneSizeChanged", {{3, 4, BIG_TRIANGLE, NAME_B}, {1, 1, MID_CIRCLE, NAME_A}},
     {{"더작다(b, a)", 1}}, 1, 1},
    {"NewObject", {}, {{"∃x 삼각형(x)", 1}}, 1, 3},
    {"NewNamedObject", {}, {{"작다(a)", 1}}, 1, 4},
    // One square either way: the circle made a square (one property), not
    // taken off (three).
    {"ObjectRemoved", {{1, 1, BIG_CIRCLE, NAME_NONE}, {5, 5, MID_SQUARE, NAME_NONE}}, {{"∀x 사각형(x)", 1}}, 1, 1},
    {"EverythingRemoved", {{1, 1, BIG_CIRCLE, NAME_NONE}, {5, 5, MID_SQUARE, NAME_NONE}, {6, 2, MID_CIRCLE, NAME_NONE}},
     {{"∼∃x x ＝ x", 1}}, 3, 9},
    {"TwoSizesChanged", {{3, 4, BIG_TRIANGLE, NAME_B}, {1, 1, SMALL_CIRCLE, NAME_A}}, {{"더작다(b, a)", 1}}, 2, 2},
    // Two squares either way: the names swapped (two properties), not an
    // object moved (eight).
    {"MoveChangesTwoSquares", {{0, 0, BIG_CIRCLE, NAME_A}, {3, 0, BIG_CIRCLE, NAME_B}}, {{"왼쪽(a, b)", 0}}, 2, 2},
    {"NameMoved", {{0, 0, SMALL_CIRCLE, NAME_A}, {5, 5, BIG_SQUARE, NAME_NONE}},
     {{"(사각형(a) ∧ 크다(a))", 1}, {"∃x (원(x) ∧ 작다(x))", 1}}, 2, 2},
    // The name c on a new small square between a and b, the old one kept
    // without it (five), rather than the object moved (eight).
    {"BetweenByAMove", {{0, 0, BIG_CIRCLE, NAME_A}, {4, 0, BIG_CIRCLE, NAME_B}, {2, 3, SMALL_SQUARE, NAME_C}},
     {{"가운데(c, a, b)", 1}}, 2, 5},
    {"NameBorneTwiceIsTakenOff", {{0, 0, BIG_CIRCLE, NAME_A}, {7, 7, BIG_CIRCLE, NAME_A}}, {{"원(a)", 1}}, 1, 1},
    {"UnusedNameBorneTwiceIsTakenOff",
     {{0, 0, BIG_CIRCLE, NAME_C0}, {7, 7, BIG_CIRCLE, NAME_C0}}, {{"∃x 원(x)", 1}}, 1, 1},
    {"NameOnAnEmptySquareCostsNothing", {{0, 0, BIG_CIRCLE, NAME_NONE}}, {{"∃x 원(x)", 1}}, 0, 0},
    {"ConflictingAtoms", {{0, 0, BIG_CIRCLE, NAME_A}}, {{"원(a)", 1}, {"사각형(a)", 1}}, NONE},
    {"ConflictingQuantifiers", {}, {{"∀x 원(x)", 1}, {"∃x 사각형(x)", 1}}, NONE},
    {"ConflictingOrder", {}, {{"왼쪽(a, b)", 1}, {"왼쪽(b, c)", 1}, {"왼쪽(c, a)", 1}}, NONE},
    {"ThreeNamesInARow", {}, {{"왼쪽(a, b)", 1}, {"왼쪽(b, c)", 1}}, 3, 12},
    // Four of the five objects are not large: four sizes change (emptying the
    // board would change five squares), every shape and name kept. The
    // second quantifier is idle.
    {"EveryObjectMadeLarge",
     {{0, 7, MID_TRIANGLE, NAME_NONE}, {2, 4, MID_SQUARE, NAME_NONE}, {3, 6, MID_TRIANGLE, NAME_NONE},
      {5, 2, BIG_SQUARE, NAME_NONE}, {7, 6, MID_SQUARE, NAME_A}},
     {{"∀x ∀v 크다(x)", 1}}, 4, 4},
    {"EveryCircleLeftOfASquare",
     {{7, 0, BIG_CIRCLE, NAME_NONE}, {0, 0, BIG_SQUARE, NAME_NONE}, {3, 3, SMALL_CIRCLE, NAME_NONE}},
     {{"∀x (원(x) → ∃y (사각형(y) ∧ 왼쪽(x, y)))", 1}}, 1, 1},
};

// The finer descent gets all the work it needs here, so that it ends with
// its proof: the least properties are what is checked.
class KnownWorlds : public testing::TestWithParam<KnownCase> {
protected:
    void SetUp() override { whole.finerWork = FINER_WORK_WHOLE; }
    WorldSearchSettings whole;
};

TEST_P(KnownWorlds, NearestWorldHasTheLeastChangesThenTheLeastProperties)
{
    const KnownCase& known = GetParam();
    SetWorld(known.board);
    Cell given[GRID_CELLS];
    memcpy(given, TestContext().world.cells, sizeof given);
    std::vector<std::string> lines;
    for (const Wanted& w : known.sentences)
        lines.push_back(Cp949(w.line));
    std::vector<WorldGoal> goals;
    for (size_t i = 0; i < lines.size(); i++)
        goals.push_back({lines[i].c_str(), known.sentences[i].value});

    WorldSearchResult result;
    WorldSearchOutcome outcome = FindNearestWorld(given, goals.data(), (int)goals.size(), nullptr, &result, whole);
    EXPECT_EQ(memcmp(given, TestContext().world.cells, sizeof given), 0) << "the engine left the world changed";
    if (known.leastChanges == NONE) {
        EXPECT_EQ(outcome, WORLD_NONE) << result.detail << Describe(result.cells);
        return;
    }
    ASSERT_EQ(outcome, WORLD_FOUND) << result.detail;
    EXPECT_EQ(result.changes, known.leastChanges) << Describe(result.cells);
    EXPECT_EQ(CountChangedSquares(given, result.cells), result.changes);
    EXPECT_EQ(PropertiesChanged(given, result.cells), known.leastProperties) << Describe(result.cells);
    EXPECT_EQ(CountChangedProperties(given, result.cells), result.properties);
    EXPECT_EQ(result.stopped, 0);
    memcpy(TestContext().world.cells, result.cells, sizeof TestContext().world.cells);
    EXPECT_TRUE(AllHold(lines, known.sentences)) << Describe(result.cells);
}

INSTANTIATE_TEST_SUITE_P(Table, KnownWorlds, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.name); });

TEST(WorldEngine, LineThatIsNoSentenceIsNamed)
{
    ClearGrid(TestContext().world);
    std::string good = Cp949("∃x 원(x)"), free = Cp949("원(x)"), broken = Cp949("원(");
    WorldGoal goals[] = {{good.c_str(), 1}, {free.c_str(), 1}, {broken.c_str(), 1}};
    WorldSearchResult result;
    EXPECT_EQ(FindNearestWorld(TestContext().world.cells, goals, 3, nullptr, &result), WORLD_NOT_SENTENCE);
    EXPECT_EQ(result.badGoal, 1);
    EXPECT_EQ(FindNearestWorld(TestContext().world.cells, goals + 2, 1, nullptr, &result), WORLD_NOT_SENTENCE);
    EXPECT_EQ(IsSentenceLine(good.c_str()), 1);
    EXPECT_EQ(IsSentenceLine(free.c_str()), 0);
    EXPECT_EQ(IsSentenceLine(broken.c_str()), 0);
}

// Sentences that cannot all be true: the engine names the fewest of them
// that cannot be true together, the others left out. A name counts only
// for the sentences that use it: with a ＝ a left out, ∀x 원(x) and
// ∼∃x 원(x) are both true on the empty board.
TEST(WorldEngine, SentencesThatCannotBeTrueTogetherAreNarrowedDown)
{
    const struct {
        std::vector<const char*> lines; // each wanted true
        std::vector<int> core;          // the goals named
    } cases[] = {
        {{"원(a)", "사각형(b)", "사각형(a)", "∃x 원(x)"}, {0, 2}},
        {{"원(a)", "∃x (원(x) ∧ 사각형(x))", "크다(a)"}, {1}},
        {{"왼쪽(a, b)", "원(c)", "왼쪽(b, c)", "왼쪽(c, a)"}, {0, 2, 3}},
        {{"∀x 원(x)", "∼∃x 원(x)", "a ＝ a"}, {0, 1, 2}},
        {{"∀x 원(x)", "크다(c)", "∃x 원(x)", "∀x 작다(x)"}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        std::vector<std::string> lines;
        for (const char* line : c.lines)
            lines.push_back(Cp949(line));
        std::vector<WorldGoal> goals;
        for (const std::string& line : lines)
            goals.push_back({line.c_str(), 1});
        ClearGrid(TestContext().world);
        WorldSearchResult result;
        ASSERT_EQ(FindNearestWorld(TestContext().world.cells, goals.data(), (int)goals.size(), nullptr, &result), WORLD_NONE)
            << result.detail;
        EXPECT_EQ(std::vector<int>(result.core, result.core + result.coreCount), c.core);
        EXPECT_EQ(result.coreFewest, 1);
    }
    // A caller that asks for the outcome alone gets every goal named, and
    // the same outcome.
    {
        std::vector<std::string> lines;
        for (const char* line : cases[0].lines)
            lines.push_back(Cp949(line));
        std::vector<WorldGoal> goals;
        for (const std::string& line : lines)
            goals.push_back({line.c_str(), 1});
        WorldSearchSettings outcomeOnly;
        outcomeOnly.narrowCore = false;
        WorldSearchResult result;
        ASSERT_EQ(FindNearestWorld(TestContext().world.cells, goals.data(), (int)goals.size(), nullptr, &result,
                                   outcomeOnly),
                  WORLD_NONE);
        EXPECT_EQ(std::vector<int>(result.core, result.core + result.coreCount), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(result.coreFewest, 0);
    }
    // A board found names none.
    std::string line = Cp949("원(a)");
    WorldGoal goal = {line.c_str(), 1};
    WorldSearchResult result;
    ASSERT_EQ(FindNearestWorld(TestContext().world.cells, &goal, 1, nullptr, &result), WORLD_FOUND);
    EXPECT_EQ(result.coreCount, 0);
}

// A watch that stops the search at its first poll: the search ends as
// stopped, the watch's end is told, and the world is as it was.
int StopAtOnce(int) { return 1; }
int DoneCalls = 0;
void CountDone() { DoneCalls++; }

TEST(WorldEngine, WatchStopsALongSearch)
{
    ClearGrid(TestContext().world);
    std::string line = Cp949("∀x∀y∀z∀u ((가운데(x, y, z) ∧ 가운데(y, z, u)) → ∃v (가운데(x, v, u) ∧ 왼쪽(v, x)))");
    WorldGoal goal = {line.c_str(), 0};
    EvaluationWatch watch = {StopAtOnce, CountDone};
    WorldSearchResult result;
    DoneCalls = 0;
    EXPECT_EQ(FindNearestWorld(TestContext().world.cells, &goal, 1, &watch, &result), WORLD_STOPPED);
    EXPECT_EQ(DoneCalls, 1);
}

TEST(WorldEngine, SolverIsNamed)
{
    EXPECT_EQ(std::string(WorldSolverVersion()).rfind("Z3 4.", 0), 0u) << WorldSolverVersion();
}

// The finer descent is bounded by the solver's count of work, so the board
// it stops at is the same however fast the machine runs the search: here it
// is cut short midway (16 properties at its proof, 33 at its start), once
// on an idle machine and again with every processor kept busy beside it and
// a watch that takes its time over each poll; the boards must match square
// for square (what the program shows and writes of them).
TEST(WorldEngine, SameBoardWhateverTheMachinesSpeed)
{
    std::vector<Placed> board = {
        {0, 7, MID_TRIANGLE, NAME_NONE}, {2, 4, MID_SQUARE, NAME_A},    {3, 6, MID_TRIANGLE, NAME_NONE},
        {5, 2, BIG_SQUARE, NAME_NONE},   {7, 6, MID_SQUARE, NAME_NONE}, {1, 1, SMALL_CIRCLE, NAME_B},
        {4, 4, BIG_TRIANGLE, NAME_NONE}, {6, 0, SMALL_SQUARE, NAME_NONE}, {2, 2, MID_CIRCLE, NAME_NONE},
        {6, 5, SMALL_TRIANGLE, NAME_C}};
    SetWorld(board);
    Cell given[GRID_CELLS];
    memcpy(given, TestContext().world.cells, sizeof given);
    std::string line = Cp949("∀x (크다(x) ∧ 원(x))");
    WorldGoal goal = {line.c_str(), 1};
    WorldSearchSettings settings;
    settings.finerWork = 1000000;

    WorldSearchResult idle;
    ASSERT_EQ(FindNearestWorld(given, &goal, 1, nullptr, &idle, settings), WORLD_FOUND) << idle.detail;
    EXPECT_EQ(idle.finerCut, 1) << "the descent ended before its share of work ran out: the case shows nothing";
    EXPECT_GT(idle.properties, 16);
    EXPECT_LT(idle.properties, 33);

    std::atomic<int> busy{1};
    std::vector<std::thread> load;
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); t++)
        load.emplace_back([&busy]() {
            volatile unsigned long long spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    static const EvaluationWatch SLOW_WATCH = {[](int) {
                                                   std::this_thread::sleep_for(std::chrono::milliseconds(15));
                                                   return 0;
                                               },
                                               nullptr};
    WorldSearchResult loaded[2];
    for (WorldSearchResult& result : loaded)
        ASSERT_EQ(FindNearestWorld(given, &goal, 1, &SLOW_WATCH, &result, settings), WORLD_FOUND) << result.detail;
    busy.store(0);
    for (std::thread& t : load)
        t.join();

    for (const WorldSearchResult& result : loaded) {
        EXPECT_EQ(Describe(result.cells), Describe(idle.cells));
        EXPECT_EQ(result.properties, idle.properties);
        EXPECT_EQ(result.finerCut, 1);
        EXPECT_EQ(result.stopped, 0);
    }
}

} // namespace

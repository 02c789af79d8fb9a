// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the evaluation game: that Quillo's strategy wins
// exactly the games the evaluator says can be won (the example document, the
// core tests' sentence tables, the fast evaluator's suite, random sentences
// and worlds), that the side whose claim is right wins against every move of
// the other, and that every step says in Korean what happened: the claim
// turning over, the rewritings of → and ↔, who chooses, what was chosen, the
// end with its atomic fact; and the take-back, the empty board and the
// lines a game refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/symbols.h"
#include "core/world.h"
#include "corpus/awkward_sentences.h"
#include "corpus/fasteval_suite.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "support/cp949.h"
#include "support/random_corpus.h"
#include "support/report_recorder.h"
#include "tests/support/test_context.h"

namespace {

// ---------------------------------------------------------------------------
// Worlds, games and their texts
// ---------------------------------------------------------------------------

// A world from a short text: for each object "kind column row [name]" (kind
// 1..9, column and row 0..7, name a..e or c0..c9), separated by ';'.
void PlaceWorld(const char* text)
{
    ClearGrid(TestContext().world);
    int kind, column, row, used;
    char name[4];
    const char* p = text;
    while (sscanf(p, " %d %d %d%n", &kind, &column, &row, &used) == 3) {
        p += used;
        CellIndex c = MakeCellIndex(column, row);
        TestContext().world[c].kind = kind;
        if (sscanf(p, " %3[a-e0-9]%n", name, &used) == 1) {
            for (int label = 1; label <= LABEL_MAX; label++)
                if (strcmp(LabelText(label), name) == 0)
                    TestContext().world[c].label = (int16_t)label;
            p += used;
        }
        while (*p == ' ' || *p == ';')
            p++;
    }
}

// The truth of a sentence (readable UTF-8 or cp949 bytes) as the inspection
// gives it; -1 when the line is no sentence.
int Inspected(const std::string& cp949)
{
    InspectionResult result = {0, 0, 0};
    if (!InspectLine(TestContext(), cp949.c_str(), &result) || !result.sentence)
        return -1;
    return result.isTrue;
}

// The truth of a sentence (cp949) by the plain SemVal, the reference; -1
// when the line is no sentence.
int PlainTruth(const std::string& cp949)
{
    TokenList list;
    int count = Lex(TestContext(), cp949.c_str(), &list);
    if (count <= 0 || !BindConstants(TestContext(), list.tokens, count))
        return -1;
    FormulaNode* tree = Parse(TestContext(), list.tokens, count);
    if (tree == nullptr || FreeVariables(tree) != 0) {
        FreeTree(tree);
        return -1;
    }
    VariableAssignment assignment = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};
    int value = SemVal(TestContext(), &assignment, tree);
    FreeTree(tree);
    return value;
}

// The game's values against the reference at the position now: every
// option wins by the fast evaluator exactly when it does by SemVal, and the
// strategy takes the first winning option, else the first. The names the
// questions lend are given back.
void CheckPosition(const EvaluationGame& game)
{
    if (!game.Started() || game.Over())
        return;
    std::vector<CellIndex> binding(TestContext().binding, TestContext().binding + LABEL_MAX + 1);
    int first = -1;
    for (int i = 0; i < (int)game.Options().size(); i++) {
        int reference = game.ReferenceOptionWins(i);
        EXPECT_EQ(game.OptionWins(i), reference) << Utf8(game.CurrentFormula()) << " option " << i;
        if (reference && first < 0)
            first = i;
    }
    EXPECT_EQ(game.StrategyOption(), first < 0 ? 0 : first) << Utf8(game.CurrentFormula());
    EXPECT_EQ(std::vector<CellIndex>(TestContext().binding, TestContext().binding + LABEL_MAX + 1), binding);
}

// The history's texts, one line each, readable.
std::string Texts(const EvaluationGame& game, size_t from = 0)
{
    std::string all;
    for (size_t i = from; i < game.History().size(); i++)
        all += (all.empty() ? "" : "\n") + Utf8(game.History()[i].text);
    return all;
}

// Plays the game: Quillo by its strategy, the student by the given options
// in turn (each an index into Options()), until the game is over or the
// student is to move with no moves left. False when moves are left over.
bool PlayOut(EvaluationGame* game, const std::vector<int>& studentMoves)
{
    size_t next = 0;
    while (!game->Over()) {
        if (game->ToMove() == GAME_QUILLO) {
            EXPECT_EQ(game->QuilloMove(), 1);
        } else {
            if (next == studentMoves.size())
                return true;
            EXPECT_EQ(game->Choose(studentMoves[next++]), 1);
        }
    }
    return next == studentMoves.size();
}

// Both sides by Quillo's strategy.
GameSide StrategyAgainstItself(EvaluationGame game)
{
    while (!game.Over()) {
        CheckPosition(game);
        EXPECT_EQ(game.PlayStrategy(), 1);
    }
    return game.Winner();
}

// The side `strong` plays Quillo's strategy; every move of the other side is
// tried, and the strategy's values are checked after every move `strong`
// could have made. True when `strong` wins every game. Counts the games in
// *games.
bool WinsAgainstEveryMove(const EvaluationGame& game, GameSide strong, long* games)
{
    if (game.Over()) {
        (*games)++;
        return game.Winner() == strong;
    }
    CheckPosition(game);
    if (game.ToMove() == strong) {
        // Had it erred, the other side's strategy would still be right.
        for (int i = 0; i < (int)game.Options().size(); i++) {
            EvaluationGame erring = game;
            erring.Choose(i);
            CheckPosition(erring);
        }
        EvaluationGame next = game;
        next.PlayStrategy();
        return WinsAgainstEveryMove(next, strong, games);
    }
    for (int i = 0; i < (int)game.Options().size(); i++) {
        EvaluationGame next = game;
        next.Choose(i);
        if (!WinsAgainstEveryMove(next, strong, games))
            return false;
    }
    return true;
}

// The strategy checks for one sentence (cp949) in the current world, for
// both claims: Quillo against itself wins for "true" exactly when SemVal
// says true, and at every position it passes the values are SemVal's; and,
// when `exhaustive`, the side with the right claim wins against every move.
// Returns the sentence's truth.
int CheckStrategy(const std::string& line, bool exhaustive, long* games)
{
    int truth = PlainTruth(line);
    EXPECT_EQ(Inspected(line), truth) << Utf8(line);
    EXPECT_GE(truth, 0) << Utf8(line);
    for (int claim = 0; claim <= 1; claim++) {
        EvaluationGame game(TestContext());
        EXPECT_EQ(game.StartLine(line.c_str(), claim), GAME_STARTED) << Utf8(line);
        EXPECT_EQ(game.SentenceTrue(), truth == 1) << Utf8(line);
        EXPECT_EQ(game.ClaimWinnable(), claim == truth) << Utf8(line);
        GameSide trueSide = claim ? GAME_STUDENT : GAME_QUILLO;
        GameSide winner = StrategyAgainstItself(game);
        EXPECT_EQ(winner == trueSide, truth == 1) << Utf8(line) << " claim " << claim;
        if (exhaustive) {
            GameSide right = claim == truth ? GAME_STUDENT : GAME_QUILLO;
            EXPECT_TRUE(WinsAgainstEveryMove(game, right, games)) << Utf8(line) << " claim " << claim;
        }
    }
    return truth;
}

// ---------------------------------------------------------------------------
// Seeded random sentences and worlds
// ---------------------------------------------------------------------------

// The game's sentences: variables x..u, a name one term in four, the
// identities written between their terms, the connective drawn after its
// two sides; boards whose objects bear a label one time in two, labels
// skipped between them, up to c9.
const SentenceShape SENTENCES = {.variables = 4, .nameOdds = 4, .negationBelow = 9, .connectiveLast = true,
                                 .identity = IDENTITY_INFIX};
const BoardShape BOARDS = {.nameOdds = 2, .lastLabel = LABEL_MAX, .labelGap = 4};

// ---------------------------------------------------------------------------
// The strategy
// ---------------------------------------------------------------------------

// The example document's sentences in its own world.
TEST(GameStrategy, TheExampleDocument)
{
    ReportRecorder recorder;
    ASSERT_EQ(LoadSemFile(TestContext().world, QUILLO_EXAMPLES_DIR "/first-lesson.sem"), 1);
    int sentences = 0, trueOnes = 0;
    long games = 0;
    for (int i = 0; i < FormulaLines.count; i++) {
        std::string line = FormulaLines.lines[i];
        recorder.clear();
        if (Inspected(line) < 0)
            continue;
        trueOnes += CheckStrategy(line, true, &games);
        sentences++;
    }
    EXPECT_GE(sentences, 25);
    EXPECT_GT(trueOnes, 5);
    EXPECT_LT(trueOnes, sentences - 5);
    EXPECT_GT(games, 100);
}

// The sentences of the evaluator's tests and the corpus's awkward sentences
// (tests/corpus/awkward_sentences.h), in their worlds: quantifiers over
// empty, one-object and larger worlds, the connectives' truth tables,
// variables bound again, between.
TEST(GameStrategy, TheCoreTestsSentenceTables)
{
    const char* none = "";
    const char* one = "5 3 4 a";
    const char* three = AWKWARD_THREE;
    const char* two = "1 0 0 a; 4 1 0 b"; // 원(a) true, 원(b) false
    const struct { const char* world; const char* line; } rows[] = {
        {none, "∀x∃y 왼쪽(x,y)"}, {one, "∀x∀y (x ＝ y)"}, {one, "∃x∃y (x ≠ y)"}, {one, "∃x 더크다(x, x)"},
        {one, "∀x (x ＝ a)"}, {one, "∀x∃y (x ≠ y ∨ 원(a))"}, {three, "∀x∀y (x ＝ y)"}, {three, "∃x∃y (x ≠ y)"},
        {three, "∃x 원(x)"}, {three, "∀x 원(x)"}, {three, "∀x∃y (x ＝ y)"}, {three, "∃x∀y (x ＝ y)"},
        {two, "∼원(a)"}, {two, "∼원(b)"}, {two, "(원(a) ∧ 원(b))"}, {two, "(원(b) ∧ 원(a))"}, {two, "(원(a) ∧ 원(a))"},
        {two, "(원(b) ∧ 원(b))"}, {two, "(원(a) ∨ 원(b))"}, {two, "(원(b) ∨ 원(a))"}, {two, "(원(a) ∨ 원(a))"},
        {two, "(원(b) ∨ 원(b))"}, {two, "(원(a) → 원(b))"}, {two, "(원(b) → 원(a))"}, {two, "(원(a) → 원(a))"},
        {two, "(원(b) → 원(b))"}, {two, "(원(a) ↔ 원(b))"}, {two, "(원(b) ↔ 원(a))"}, {two, "(원(a) ↔ 원(a))"},
        {two, "(원(b) ↔ 원(b))"},
    };
    ReportRecorder recorder;
    long games = 0;
    int trueOnes = 0, played = 0;
    for (const auto& r : rows) {
        PlaceWorld(r.world);
        trueOnes += CheckStrategy(Cp949(r.line), true, &games);
        played++;
    }
    for (const AwkwardSentence& r : AWKWARD_SENTENCES) {
        PlaceWorld(r.world);
        EXPECT_EQ(CheckStrategy(Cp949(r.line), true, &games), r.isTrue) << r.line << " in " << r.world;
        trueOnes += r.isTrue;
        played++;
    }
    EXPECT_GT(trueOnes, 10);
    EXPECT_LT(trueOnes, played - 10);
    EXPECT_TRUE(recorder.reports().empty());
}

// The fast evaluator's measured sentences (1 to 6 nested quantifiers, every
// predicate) on boards small enough to try every opponent move, and played
// by the strategy on a larger one.
TEST(GameStrategy, TheFastEvaluatorSuite)
{
    ReportRecorder recorder;
    long games = 0;
    int trueOnes = 0, played = 0;
    for (const FastEvalSentence& s : FASTEVAL_SUITE) {
        FillSuiteBoard(s.depth <= 3 ? 6 : 4, TestContext().world);
        trueOnes += CheckStrategy(s.line, true, &games);
        FillSuiteBoard(s.depth <= 3 ? 16 : 7, TestContext().world);
        trueOnes += CheckStrategy(s.line, false, &games);
        played += 2;
    }
    EXPECT_GT(trueOnes, played / 5);
    EXPECT_LT(trueOnes, played * 4 / 5);
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(GameStrategy, RandomSentencesAndWorlds)
{
    ReportRecorder recorder;
    Random random = {16016};
    long games = 0;
    int compared = 0, trueOnes = 0;
    for (int pair = 0; pair < 3000; pair++) {
        int quantifiers = (int)random.Next(5);
        std::vector<std::string> names = RandomBoard(&random, BOARDS, (int)random.Next(quantifiers < 4 ? 7 : 5),
                                                       TestContext().world.cells);
        int size = 1 + (int)random.Next(6);
        std::string line = Cp949(RandomSentence(&random, SENTENCES, names, quantifiers, size));
        TokenList list;
        if (Lex(TestContext(), line.c_str(), &list) <= 0) {
            recorder.clear();
            continue;
        }
        trueOnes += CheckStrategy(line, true, &games);
        compared++;
    }
    EXPECT_GE(compared, 2900);
    EXPECT_GT(trueOnes, compared / 5);
    EXPECT_LT(trueOnes, compared * 4 / 5);
    EXPECT_GT(games, 20000) << games << " games of " << compared;
    EXPECT_TRUE(recorder.reports().empty());
}

// The questions about a position lend names to the objects chosen so far:
// an object's own name, a name the formula does not use, and, when the
// formula itself uses all fifteen, none; then SemVal answers. On a board of
// the fifteen named objects and unnamed ones between and after them, for
// bodies that name one object, five, and all fifteen.
TEST(GameStrategy, ChosenObjectsBorrowNamesAndAFormulaOfAllNames)
{
    ReportRecorder recorder;
    static const char* const NAMES[LABEL_MAX] = {"a", "b", "c", "d", "e", "c0", "c1", "c2",
                                                 "c3", "c4", "c5", "c6", "c7", "c8", "c9"};
    std::string world;
    for (int i = 0; i < LABEL_MAX; i++)
        world += std::to_string(1 + (i * 4) % KIND_MAX) + " " + std::to_string(i % 6) + " " +
                 std::to_string(i / 6 * 3) + " " + NAMES[i] + "; ";
    world += "2 0 1; 6 3 7; 8 7 7; 3 6 2";
    // (y ＝ a ∨ (y ＝ b ∨ ...)) over the first `names` names (short, for the
    // line's 128 symbols).
    auto isAny = [](int names) {
        std::string body = std::string("y ＝ ") + NAMES[names - 1];
        for (int i = names - 2; i >= 0; i--)
            body = std::string("(y ＝ ") + NAMES[i] + " ∨ " + body + ")";
        return body;
    };
    long games = 0;
    for (int names : {1, 5, (int)LABEL_MAX}) {
        SCOPED_TRACE(names);
        PlaceWorld(world.c_str());
        CheckStrategy(Cp949("∀x ∃y (∼x ＝ y ∧ " + isAny(names) + ")"), true, &games);
        CheckStrategy(Cp949("∃x ∀y (앞(x, y) ∨ (x ＝ y ∨ " + isAny(names) + "))"), true, &games);
        CheckStrategy(Cp949("∀y ∼" + isAny(names)), true, &games);
    }
    EXPECT_GT(games, 1000);
    EXPECT_TRUE(recorder.reports().empty());
}

// Quillo takes a winning move whenever it has one, also when it is not the
// first; with none it still moves.
TEST(GameStrategy, QuilloTakesTheWinningMoveWhereverItIs)
{
    ReportRecorder recorder;
    PlaceWorld("4 0 0 a; 5 1 0 b; 1 2 0 c; 6 3 0");
    struct Row {
        const char* line;
        int claim;          // the student's
        int quilloChoice;   // the option Quillo takes at its first move
    } rows[] = {
        {"∀x 사각형(x)", 1, 2},          // c is the first object that is no square
        {"(사각형(a) ∧ 원(b))", 1, 1},   // the false part is the second
        {"∃x 원(x)", 0, 2},              // Quillo claims true: c is the circle
        {"∃x 삼각형(x)", 0, 0},          // Quillo claims true of a false sentence: no winning move, the first
    };
    for (const Row& r : rows) {
        EvaluationGame game(TestContext());
        ASSERT_EQ(game.StartLine(Cp949(r.line).c_str(), r.claim), GAME_STARTED) << r.line;
        ASSERT_EQ(game.ToMove(), GAME_QUILLO) << r.line;
        EXPECT_EQ(game.StrategyOption(), r.quilloChoice) << r.line;
        EXPECT_EQ(game.QuilloMove(), 1);
        EXPECT_EQ(game.QuilloMove(), 0) << "one move, then the game is over";
        EXPECT_TRUE(game.Over());
    }
}

// ---------------------------------------------------------------------------
// The texts of whole games
// ---------------------------------------------------------------------------

struct TextRow {
    const char* world;
    const char* line;
    int claim;               // the student's
    std::vector<int> moves;  // the student's, as option indices
    const char* texts;       // the whole history, a line per step
};

void CheckTexts(const std::vector<TextRow>& rows)
{
    ReportRecorder recorder;
    for (const TextRow& r : rows) {
        SCOPED_TRACE(r.line);
        PlaceWorld(r.world);
        EvaluationGame game(TestContext());
        ASSERT_EQ(game.StartLine(Cp949(r.line).c_str(), r.claim), GAME_STARTED);
        EXPECT_TRUE(PlayOut(&game, r.moves));
        EXPECT_EQ(Texts(game), r.texts);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(GameTexts, AtomsEndTheGameNamingTheFact)
{
    CheckTexts({
        {"4 0 0 c0", "원(c0)", 1, {},
         "학생은 원(c0)이 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "c0은 원이 아니므로 원(c0)은 거짓입니다. 거짓이라고 주장한 Quillo가 이겼습니다."},
        {"1 0 0 a; 9 0 4 b", "더크다(a, b)", 1, {},
         "학생은 더크다(a, b)가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "a는 b보다 크므로 더크다(a, b)는 참입니다. 참이라고 주장한 학생이 이겼습니다."},
        {"1 0 0 a; 9 0 4 c1", "a ＝ c1", 0, {},
         "학생은 a ＝ c1이 거짓이라고 주장하고, Quillo는 참이라고 주장합니다.\n"
         "a와 c1은 서로 다른 대상이므로 a ＝ c1은 거짓입니다. 거짓이라고 주장한 학생이 이겼습니다."},
    });
}

// Every predicate's fact, holding and not: the end of a game on the atom.
TEST(GameTexts, TheFactOfEveryPredicate)
{
    // a: large circle at (1,1); b: small triangle at (4,4); c: medium square at (8,4).
    const char* w = "1 0 0 a; 9 3 3 b; 5 7 3 c";
    const struct { const char* line; const char* fact; } rows[] = {
        {"원(a)", "a는 원이므로 원(a)는 참입니다."},
        {"원(b)", "b는 원이 아니므로 원(b)는 거짓입니다."},
        {"사각형(c)", "c는 사각형이므로 사각형(c)는 참입니다."},
        {"사각형(a)", "a는 사각형이 아니므로 사각형(a)는 거짓입니다."},
        {"삼각형(b)", "b는 삼각형이므로 삼각형(b)는 참입니다."},
        {"삼각형(c)", "c는 삼각형이 아니므로 삼각형(c)는 거짓입니다."},
        {"크다(a)", "a는 크므로 크다(a)는 참입니다."},
        {"크다(c)", "c는 크지 않으므로 크다(c)는 거짓입니다."},
        {"중간(c)", "c는 중간 크기이므로 중간(c)는 참입니다."},
        {"중간(b)", "b는 중간 크기가 아니므로 중간(b)는 거짓입니다."},
        {"작다(b)", "b는 작으므로 작다(b)는 참입니다."},
        {"작다(a)", "a는 작지 않으므로 작다(a)는 거짓입니다."},
        {"더크다(c, b)", "c는 b보다 크므로 더크다(c, b)는 참입니다."},
        {"더크다(b, c)", "b는 c보다 크지 않으므로 더크다(b, c)는 거짓입니다."},
        {"더작다(b, a)", "b는 a보다 작으므로 더작다(b, a)는 참입니다."},
        {"더작다(a, a)", "a는 a보다 작지 않으므로 더작다(a, a)는 거짓입니다."},
        {"왼쪽(a, b)", "a는 b의 왼쪽에 있으므로 왼쪽(a, b)는 참입니다."},
        {"왼쪽(c, b)", "c는 b의 왼쪽에 있지 않으므로 왼쪽(c, b)는 거짓입니다."},
        {"오른쪽(c, a)", "c는 a의 오른쪽에 있으므로 오른쪽(c, a)는 참입니다."},
        {"오른쪽(a, c)", "a는 c의 오른쪽에 있지 않으므로 오른쪽(a, c)는 거짓입니다."},
        {"앞(b, a)", "b는 a의 앞에 있으므로 앞(b, a)는 참입니다."},
        {"앞(b, c)", "b는 c의 앞에 있지 않으므로 앞(b, c)는 거짓입니다."},
        {"뒤(a, c)", "a는 c의 뒤에 있으므로 뒤(a, c)는 참입니다."},
        {"뒤(c, b)", "c는 b의 뒤에 있지 않으므로 뒤(c, b)는 거짓입니다."},
        {"가운데(a, b, c)", "b는 a와 c 사이에 있지 않으므로 가운데(a, b, c)는 거짓입니다."},
        {"a ＝ a", "a와 a는 같은 대상이므로 a ＝ a는 참입니다."},
        {"a ≠ b", "a와 b는 서로 다른 대상이므로 a ≠ b는 참입니다."},
        {"a ≠ a", "a와 a는 같은 대상이므로 a ≠ a는 거짓입니다."},
    };
    ReportRecorder recorder;
    PlaceWorld(w);
    for (const auto& r : rows) {
        EvaluationGame game(TestContext());
        ASSERT_EQ(game.StartLine(Cp949(r.line).c_str(), 1), GAME_STARTED) << r.line;
        ASSERT_TRUE(game.Over()) << r.line;
        std::string end = Utf8(game.History().back().text);
        EXPECT_EQ(end.substr(0, end.find(". ") + 1), r.fact);
        // The window names the winner itself and shows only why.
        EXPECT_EQ(Utf8(game.EndReason()), r.fact);
    }
    // Between, holding, on a row of its own.
    PlaceWorld("1 0 0 a; 9 3 3 b; 5 6 6 c");
    EvaluationGame game(TestContext());
    ASSERT_EQ(game.StartLine(Cp949("가운데(a, b, c)").c_str(), 1), GAME_STARTED);
    EXPECT_EQ(Utf8(game.History().back().text),
              "b는 a와 c 사이에 있으므로 가운데(a, b, c)는 참입니다. 참이라고 주장한 학생이 이겼습니다.");
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(GameTexts, ConnectivesAndQuantifiers)
{
    // a: large circle (1,1); an unnamed small square at (3,5); c0: medium triangle (4,6).
    const char* w = "1 0 0 a; 6 2 4; 8 3 5 c0";
    CheckTexts({
        // ∼ turns the claim over.
        {w, "∼원(a)", 1, {},
         "학생은 ∼원(a)가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "부정(∼)이므로 두 주장이 뒤바뀝니다. 이제 학생은 원(a)가 거짓이라고, Quillo는 참이라고 주장합니다.\n"
         "a는 원이므로 원(a)는 참입니다. 참이라고 주장한 Quillo가 이겼습니다."},
        // ∧ against the student's "true": Quillo picks the false part.
        {w, "(원(a) ∧ 원(c0))", 1, {},
         "학생은 (원(a) ∧ 원(c0))이 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "(원(a) ∧ 원(c0))이 거짓이려면 두 부분 중 하나라도 거짓이면 됩니다. 거짓이라고 주장하는 Quillo가 거짓인 부분을 고릅니다.\n"
         "Quillo가 원(c0)을 골랐습니다. Quillo는 이 부분이 거짓이라고 주장합니다.\n"
         "c0은 원이 아니므로 원(c0)은 거짓입니다. 거짓이라고 주장한 Quillo가 이겼습니다."},
        // ∨ with the student's "true": the student picks.
        {w, "(원(c0) ∨ 원(a))", 1, {1},
         "학생은 (원(c0) ∨ 원(a))가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "(원(c0) ∨ 원(a))가 참이려면 두 부분 중 하나라도 참이면 됩니다. 참이라고 주장하는 학생이 참인 부분을 고릅니다.\n"
         "학생이 원(a)를 골랐습니다. 학생은 이 부분이 참이라고 주장합니다.\n"
         "a는 원이므로 원(a)는 참입니다. 참이라고 주장한 학생이 이겼습니다."},
        // ∀ against "true": Quillo's object has no name and is spoken of by its square.
        {w, "∀x 크다(x)", 1, {},
         "학생은 ∀x 크다(x)가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "∀x 크다(x)가 거짓이려면 크다(x)를 거짓으로 만드는 x가 하나라도 있으면 됩니다. 거짓이라고 주장하는 Quillo가 x로 쓸 대상을 고릅니다.\n"
         "Quillo가 x로 (3,5)를 골랐습니다. Quillo는 크다((3,5))가 거짓이라고 주장합니다.\n"
         "(3,5)는 크지 않으므로 크다((3,5))는 거짓입니다. 거짓이라고 주장한 Quillo가 이겼습니다."},
        // ∃ with the student's "true", nested under ∀; the student's objects.
        {w, "∀y ∃x 왼쪽(y, x)", 0, {2},
         "학생은 ∀y ∃x 왼쪽(y, x)가 거짓이라고 주장하고, Quillo는 참이라고 주장합니다.\n"
         "∀y ∃x 왼쪽(y, x)가 거짓이려면 ∃x 왼쪽(y, x)를 거짓으로 만드는 y가 하나라도 있으면 됩니다. 거짓이라고 주장하는 학생이 y로 쓸 대상을 고릅니다.\n"
         "학생이 y로 c0을 골랐습니다. 학생은 ∃x 왼쪽(c0, x)가 거짓이라고 주장합니다.\n"
         "∃x 왼쪽(c0, x)가 참이려면 왼쪽(c0, x)를 참으로 만드는 x가 하나라도 있으면 됩니다. 참이라고 주장하는 Quillo가 x로 쓸 대상을 고릅니다.\n"
         "Quillo가 x로 a를 골랐습니다. Quillo는 왼쪽(c0, a)가 참이라고 주장합니다.\n"
         "c0은 a의 왼쪽에 있지 않으므로 왼쪽(c0, a)는 거짓입니다. 거짓이라고 주장한 학생이 이겼습니다."},
    });
}

// → is played as (∼A ∨ B), ↔ as ((A → B) ∧ (B → A)), each with a step
// that says so; the rewritten forms are played on.
TEST(GameTexts, ImplicationAndEquivalenceAreRewritten)
{
    const char* w = "1 0 0 a; 4 1 0 b";
    CheckTexts({
        {w, "(원(a) → 원(b))", 1, {0},
         "학생은 (원(a) → 원(b))가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "(원(a) → 원(b))는 (∼원(a) ∨ 원(b))와 같은 뜻이므로, 그렇게 바꾸어 계속합니다.\n"
         "(∼원(a) ∨ 원(b))가 참이려면 두 부분 중 하나라도 참이면 됩니다. 참이라고 주장하는 학생이 참인 부분을 고릅니다.\n"
         "학생이 ∼원(a)를 골랐습니다. 학생은 이 부분이 참이라고 주장합니다.\n"
         "부정(∼)이므로 두 주장이 뒤바뀝니다. 이제 학생은 원(a)가 거짓이라고, Quillo는 참이라고 주장합니다.\n"
         "a는 원이므로 원(a)는 참입니다. 참이라고 주장한 Quillo가 이겼습니다."},
        {w, "(원(a) ↔ 원(b))", 1, {},
         "학생은 (원(a) ↔ 원(b))가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "(원(a) ↔ 원(b))는 ((원(a) → 원(b)) ∧ (원(b) → 원(a)))와 같은 뜻이므로, 그렇게 바꾸어 계속합니다.\n"
         "((원(a) → 원(b)) ∧ (원(b) → 원(a)))가 거짓이려면 두 부분 중 하나라도 거짓이면 됩니다. 거짓이라고 주장하는 Quillo가 거짓인 부분을 고릅니다.\n"
         "Quillo가 (원(a) → 원(b))를 골랐습니다. Quillo는 이 부분이 거짓이라고 주장합니다.\n"
         "(원(a) → 원(b))는 (∼원(a) ∨ 원(b))와 같은 뜻이므로, 그렇게 바꾸어 계속합니다.\n"
         "(∼원(a) ∨ 원(b))가 참이려면 두 부분 중 하나라도 참이면 됩니다. 참이라고 주장하는 학생이 참인 부분을 고릅니다."},
    });
}

// A quantifier over an empty board ends the game against the side that must
// choose: ∀ is then true, ∃ false.
TEST(GameTexts, AnEmptyBoard)
{
    CheckTexts({
        {"", "∀x 원(x)", 0, {},
         "학생은 ∀x 원(x)가 거짓이라고 주장하고, Quillo는 참이라고 주장합니다.\n"
         "토이우주에 대상이 하나도 없으므로 학생은 x로 쓸 대상을 고를 수 없습니다. 그래서 ∀x 원(x)는 참입니다. 참이라고 주장한 Quillo가 이겼습니다."},
        {"", "∼∃y (y ＝ y)", 1, {},
         "학생은 ∼∃y y ＝ y가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "부정(∼)이므로 두 주장이 뒤바뀝니다. 이제 학생은 ∃y y ＝ y가 거짓이라고, Quillo는 참이라고 주장합니다.\n"
         "토이우주에 대상이 하나도 없으므로 Quillo는 y로 쓸 대상을 고를 수 없습니다. 그래서 ∃y y ＝ y는 거짓입니다. 거짓이라고 주장한 학생이 이겼습니다."},
    });
    ReportRecorder recorder;
    EvaluationGame game(TestContext());
    ASSERT_EQ(game.StartLine(Cp949("∀x 원(x)").c_str(), 1), GAME_STARTED);
    EXPECT_TRUE(game.Over());
    EXPECT_EQ(game.Winner(), GAME_STUDENT);
    EXPECT_EQ(Utf8(game.EndReason()),
              "토이우주에 대상이 하나도 없으므로 Quillo는 x로 쓸 대상을 고를 수 없습니다. 그래서 ∀x 원(x)는 참입니다.");
    EXPECT_TRUE(game.Options().empty());
    EXPECT_EQ(game.Choice(), GAME_CHOICE_NONE);
    EXPECT_TRUE(recorder.reports().empty());
}

// The particles after names and formulas follow how they are read: c0 씨영,
// c1 씨일 (으로 → 로), (3,6) 육, (3,5) 오.
TEST(GameTexts, ParticlesFollowTheLastSound)
{
    const char* w = "1 0 0 c1; 1 2 5; 1 2 4; 4 7 7 c0";
    CheckTexts({
        {w, "∃x 사각형(x)", 1, {0},
         "학생은 ∃x 사각형(x)가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "∃x 사각형(x)가 참이려면 사각형(x)를 참으로 만드는 x가 하나라도 있으면 됩니다. 참이라고 주장하는 학생이 x로 쓸 대상을 고릅니다.\n"
         "학생이 x로 c1을 골랐습니다. 학생은 사각형(c1)이 참이라고 주장합니다.\n"
         "c1은 사각형이 아니므로 사각형(c1)은 거짓입니다. 거짓이라고 주장한 Quillo가 이겼습니다."},
        {w, "∃x 사각형(x)", 1, {2},
         "학생은 ∃x 사각형(x)가 참이라고 주장하고, Quillo는 거짓이라고 주장합니다.\n"
         "∃x 사각형(x)가 참이려면 사각형(x)를 참으로 만드는 x가 하나라도 있으면 됩니다. 참이라고 주장하는 학생이 x로 쓸 대상을 고릅니다.\n"
         "학생이 x로 (3,6)을 골랐습니다. 학생은 사각형((3,6))이 참이라고 주장합니다.\n"
         "(3,6)은 사각형이 아니므로 사각형((3,6))은 거짓입니다. 거짓이라고 주장한 Quillo가 이겼습니다."},
    });
}

// ---------------------------------------------------------------------------
// Playing: options, prompts, marks, take-back
// ---------------------------------------------------------------------------

TEST(GamePlay, OptionsPromptsAndMarks)
{
    ReportRecorder recorder;
    PlaceWorld("1 0 0 a; 6 2 4; 8 3 5 c0");
    EvaluationGame game(TestContext());
    ASSERT_EQ(game.StartLine(Cp949("∃x ∀y (원(x) ∨ 왼쪽(x, y))").c_str(), 1), GAME_STARTED);
    ASSERT_TRUE(game.StudentToMove());
    EXPECT_EQ(game.Choice(), GAME_CHOICE_OBJECT);
    EXPECT_EQ(game.ChoiceVariable(), SYM_X);
    EXPECT_EQ(Utf8(game.Prompt()), "x로 쓸 대상을 토이우주에서 고르세요.");
    ASSERT_EQ(game.Options().size(), 3u);
    EXPECT_EQ(game.Options()[1].cell, MakeCellIndex(2, 4));
    EXPECT_EQ(game.Options()[1].text, "(3,5)");
    EXPECT_EQ(game.OptionForCell(MakeCellIndex(3, 5)), 2);
    EXPECT_EQ(game.OptionForCell(MakeCellIndex(5, 5)), -1); // an empty cell
    EXPECT_EQ(game.ChooseCell(MakeCellIndex(5, 5)), 0);
    EXPECT_EQ(game.History().size(), 2u); // nothing happened
    EXPECT_TRUE(game.Bindings().empty());

    ASSERT_EQ(game.ChooseCell(MakeCellIndex(3, 5)), 1); // x: c0
    ASSERT_EQ(game.ToMove(), GAME_QUILLO);
    EXPECT_EQ(game.Prompt(), "");
    EXPECT_EQ(game.ChoiceVariable(), SYM_Y);
    EXPECT_EQ(Utf8(game.CurrentFormula()), "∀y (원(c0) ∨ 왼쪽(c0, y))");
    ASSERT_EQ(game.QuilloMove(), 1); // y: a, the first that falsifies 왼쪽(c0, y)
    std::vector<GameBinding> marks = game.Bindings();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].variable, SYM_X);
    EXPECT_EQ(marks[0].cell, MakeCellIndex(3, 5));
    EXPECT_EQ(marks[1].variable, SYM_Y);
    EXPECT_EQ(marks[1].cell, MakeCellIndex(0, 0));

    ASSERT_TRUE(game.StudentToMove());
    EXPECT_EQ(game.Choice(), GAME_CHOICE_PART);
    EXPECT_EQ(game.ChoiceVariable(), -1);
    EXPECT_EQ(Utf8(game.Prompt()), "두 부분 중 참인 부분을 고르세요.");
    ASSERT_EQ(game.Options().size(), 2u);
    EXPECT_EQ(Utf8(game.Options()[0].text), "원(c0)");
    EXPECT_EQ(Utf8(game.Options()[1].text), "왼쪽(c0, a)");
    EXPECT_EQ(game.Options()[0].cell, NO_CELL);
    EXPECT_EQ(game.OptionForCell(MakeCellIndex(0, 0)), -1); // no object is to be chosen
    EXPECT_EQ(game.Choose(2), 0);
    EXPECT_EQ(game.Choose(-1), 0);
    ASSERT_EQ(game.Choose(0), 1);
    EXPECT_TRUE(game.Over());
    EXPECT_EQ(game.Winner(), GAME_QUILLO);
    EXPECT_EQ(game.Choose(0), 0);
    EXPECT_EQ(game.QuilloMove(), 0);
    EXPECT_EQ(game.StrategyOption(), -1);
    EXPECT_TRUE(recorder.reports().empty());
}

// A variable bound again inside the printed part is not replaced there; a
// variable chosen again marks only its latest object.
TEST(GamePlay, AVariableBoundAgain)
{
    ReportRecorder recorder;
    PlaceWorld("1 0 0 a; 4 1 0 b");
    EvaluationGame game(TestContext());
    ASSERT_EQ(game.StartLine(Cp949("∃x (원(x) ∧ ∃x 사각형(x))").c_str(), 1), GAME_STARTED);
    ASSERT_EQ(game.Choose(0), 1); // x: a
    ASSERT_EQ(game.Choice(), GAME_CHOICE_PART);
    EXPECT_EQ(Utf8(game.Options()[0].text), "원(a)");
    EXPECT_EQ(Utf8(game.Options()[1].text), "∃x 사각형(x)");
    ASSERT_EQ(game.QuilloMove(), 1); // both parts are true: Quillo takes the first
    ASSERT_TRUE(game.Over());
    EXPECT_EQ(game.Winner(), GAME_STUDENT);

    ASSERT_EQ(game.StartLine(Cp949("∃x (원(x) ∧ ∃x 사각형(x))").c_str(), 1), GAME_STARTED);
    ASSERT_EQ(game.Choose(0), 1);
    ASSERT_EQ(game.Choose(1), 1); // Quillo's move made by hand: the second part
    ASSERT_TRUE(game.StudentToMove());
    EXPECT_EQ(Utf8(game.History()[game.History().size() - 1].text),
              "∃x 사각형(x)가 참이려면 사각형(x)를 참으로 만드는 x가 하나라도 있으면 됩니다. "
              "참이라고 주장하는 학생이 x로 쓸 대상을 고릅니다.");
    ASSERT_EQ(game.Choose(1), 1); // x: b
    std::vector<GameBinding> marks = game.Bindings();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].cell, MakeCellIndex(1, 0));
    EXPECT_EQ(game.Winner(), GAME_STUDENT);
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(GamePlay, TakingBackTheStudentsLastChoice)
{
    ReportRecorder recorder;
    PlaceWorld("4 0 0 a; 1 1 0 b; 7 2 0 c");
    EvaluationGame game(TestContext());
    // True: b is a circle, and then some object is left of b only if a is chosen.
    ASSERT_EQ(game.StartLine(Cp949("∃x (원(x) ∧ ∃y 왼쪽(y, x))").c_str(), 1), GAME_STARTED);
    EXPECT_FALSE(game.CanTakeBack());
    EXPECT_EQ(game.TakeBack(), 0);
    ASSERT_EQ(game.Choose(1), 1); // x: b
    ASSERT_EQ(game.QuilloMove(), 1); // Quillo: the false part if any; both true: the first
    ASSERT_TRUE(game.Over()); // 원(b) holds: the student won
    EXPECT_EQ(game.Winner(), GAME_STUDENT);

    ASSERT_EQ(game.StartLine(Cp949("∃x (원(x) ∧ ∃y 왼쪽(y, x))").c_str(), 1), GAME_STARTED);
    ASSERT_EQ(game.Choose(1), 1);     // x: b
    EXPECT_EQ(game.Choose(1), 1);     // Quillo's part by hand: ∃y 왼쪽(y, b)
    ASSERT_TRUE(game.StudentToMove());
    size_t beforeChoice = game.History().size();
    std::string texts = Texts(game);
    ASSERT_EQ(game.Choose(2), 1);     // y: c, not left of b
    ASSERT_TRUE(game.Over());
    EXPECT_EQ(game.Winner(), GAME_QUILLO);
    EXPECT_TRUE(game.ClaimWinnable());
    EXPECT_EQ(game.UnwinnableText(), "");

    ASSERT_TRUE(game.CanTakeBack());
    ASSERT_EQ(game.TakeBack(), 1);
    EXPECT_FALSE(game.Over());
    EXPECT_TRUE(game.StudentToMove());
    EXPECT_EQ(game.History().size(), beforeChoice);
    EXPECT_EQ(Texts(game), texts);
    EXPECT_EQ(game.Choice(), GAME_CHOICE_OBJECT);
    EXPECT_EQ(game.Options().size(), 3u);
    EXPECT_EQ(Utf8(game.CurrentFormula()), "∃y 왼쪽(y, b)");
    ASSERT_EQ(game.Bindings().size(), 1u); // y's mark gone, x's stays

    ASSERT_EQ(game.Choose(0), 1);     // y: a, left of b
    EXPECT_TRUE(game.Over());
    EXPECT_EQ(game.Winner(), GAME_STUDENT);

    // Back past Quillo's move: two take-backs reach the first choice, with
    // Quillo's part choice undone with it.
    ASSERT_EQ(game.TakeBack(), 1);
    ASSERT_EQ(game.TakeBack(), 1);
    EXPECT_EQ(game.History().size(), 2u);
    EXPECT_EQ(Utf8(game.CurrentFormula()), "∃x (원(x) ∧ ∃y 왼쪽(y, x))");
    EXPECT_TRUE(game.Bindings().empty());
    EXPECT_FALSE(game.CanTakeBack());
    EXPECT_EQ(game.TakeBack(), 0);
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(GamePlay, AClaimThatCannotBeWon)
{
    ReportRecorder recorder;
    PlaceWorld("4 0 0 a");
    EvaluationGame game(TestContext());
    ASSERT_EQ(game.StartLine(Cp949("∃x 원(x)").c_str(), 1), GAME_STARTED);
    EXPECT_FALSE(game.ClaimWinnable());
    EXPECT_EQ(Utf8(game.UnwinnableText()), "이 문장은 토이우주에서 거짓이므로, 참이라는 주장은 처음부터 이길 수 없었습니다.");
    ASSERT_TRUE(PlayOut(&game, {0}));
    EXPECT_EQ(game.Winner(), GAME_QUILLO);
    ASSERT_EQ(game.StartLine(Cp949("∃x 사각형(x)").c_str(), 0), GAME_STARTED);
    EXPECT_EQ(Utf8(game.UnwinnableText()), "이 문장은 토이우주에서 참이므로, 거짓이라는 주장은 처음부터 이길 수 없었습니다.");
    EXPECT_TRUE(recorder.reports().empty());
}

// A game starts only on a line that is a sentence and can be inspected; a
// refusal reports as the inspection does, and leaves no game.
TEST(GamePlay, LinesAGameRefuses)
{
    PlaceWorld("4 0 0 a");
    const struct { const char* line; int result; const char* report; } rows[] = {
        {"   ", GAME_REPORTED, "조사할 행이 비어 있습니다."},
        {"원(b)", GAME_REPORTED, "토이우주에 없는 상수 \"b\"가\n사용되었습니다."},
        {"원(a", GAME_NOT_WELL_FORMED, ""},
        {"원(x)", GAME_NOT_SENTENCE, ""},
        {"(∃x 원(x) ∧ 작다(y))", GAME_NOT_SENTENCE, ""},
    };
    ReportRecorder recorder;
    for (const auto& r : rows) {
        recorder.clear();
        EvaluationGame game(TestContext());
        EXPECT_EQ(game.StartLine(Cp949(r.line).c_str(), 1), r.result) << r.line;
        EXPECT_FALSE(game.Started()) << r.line;
        EXPECT_TRUE(game.History().empty());
        EXPECT_EQ(game.Choice(), GAME_CHOICE_NONE);
        if (*r.report) {
            ASSERT_EQ(recorder.reports().size(), 1u) << r.line;
            EXPECT_EQ(Utf8(recorder.reports()[0].text), r.report);
        } else {
            EXPECT_TRUE(recorder.reports().empty()) << r.line;
        }
    }
    // A game in play is forgotten by a refused start and by Stop.
    EvaluationGame game(TestContext());
    ASSERT_EQ(game.StartLine(Cp949("∀x 원(x)").c_str(), 1), GAME_STARTED);
    game.Stop();
    EXPECT_FALSE(game.Started());
    EXPECT_TRUE(game.History().empty());
}

// The printer writes the editor's notation, which the lexer and parser read
// back to the same formula.
TEST(GamePlay, PrintedFormulasReadBack)
{
    ReportRecorder recorder;
    PlaceWorld("1 0 0 a; 4 1 0 b");
    const char* lines[] = {
        "∀x (원(x) → ∼사각형(x))", "∃x∀y∼더작다(y,x)", "((원(a) ↔ a＝b) ∨ ∼∼(b ≠ a ∧ 가운데(a,b,a)))",
    };
    const char* printed[] = {
        "∀x (원(x) → ∼사각형(x))", "∃x ∀y ∼더작다(y, x)", "((원(a) ↔ a ＝ b) ∨ ∼∼(b ≠ a ∧ 가운데(a, b, a)))",
    };
    for (int i = 0; i < 3; i++) {
        TokenList list;
        std::string text = Cp949(lines[i]);
        int n = Lex(TestContext(), text.c_str(), &list);
        ASSERT_GT(n, 0);
        FormulaNode* tree = Parse(TestContext(), list.tokens, n);
        ASSERT_NE(tree, nullptr);
        std::string out = PrintFormula(TestContext().world, tree, nullptr);
        EXPECT_EQ(Utf8(out), printed[i]);
        TokenList again;
        int m = Lex(TestContext(), out.c_str(), &again);
        ASSERT_EQ(m, n);
        EXPECT_EQ(std::vector<int>(again.tokens, again.tokens + m), std::vector<int>(list.tokens, list.tokens + n));
        FreeTree(tree);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation game: the student defends a claim about a sentence (true or
// false), Quillo attacks it, and the sentence is taken apart step by step down
// to one atomic fact about the objects of the context's world.
//
// A position is the current subformula, the objects chosen so far for its
// variables, and which side claims it true. The main connective decides what
// happens next:
//   ∼A      the claim turns over and the game goes on with A;
//   A ∧ B   the side claiming "false" chooses a part;
//   A ∨ B   the side claiming "true" chooses a part;
//   ∀x A    the side claiming "false" chooses an object for x;
//   ∃x A    the side claiming "true" chooses an object for x;
//   A → B   is played as (∼A ∨ B), A ↔ B as ((A → B) ∧ (B → A));
//   an atom (or an identity) ends the game: whoever's claim about it holds
//           wins. A quantifier with no object to choose (an empty board)
//           ends it too, against the side that had to choose.
// Negations and rewritings are taken at once, each as a step of the history;
// the game then waits at the next choice or is over.
//
// Quillo's strategy, for whichever side it plays: the first winning choice
// when there is one, else the first choice. The values come from the fast
// evaluator (fast_eval.h), which takes sentences only: the objects chosen so
// far are put in as names for the one question, in the game's own copy of
// the context's binding (the context's binding is never changed). The sentence's value is one fast
// evaluation, as the inspection's; a part is one question of a part; an
// object is found by halving the options, each question one sentence over all
// the objects at once, so at most 1 + log2(objects) questions (7 on a full
// board). A formula that needs more names than there are asks SemVal instead.
// The game keeps the value of the position where it knows it (from the start,
// through negations, and after a move of the strategy or of a side that
// could not win); there a side that cannot win moves without a question, and
// one that can saves the first.
//
// A step (the start, a move of Quillo's, or several taken together between
// BeginGameStep and EndGameStep) runs under the context's watch as one
// evaluation; when the watch stops it, nothing of the step is taken.
//
// Every text is code-page-949 bytes. Objects are named by their name, an
// object without a name by its square "(column,row)" counted from 1, as the
// inspection's messages do. Formulas are printed in the editor's notation with
// the chosen objects put in for their variables.
//
// The game holds a reference to the evaluation context it was made with (its
// world, occupied cells and binding, rebuilt by BindConstants when a game
// starts from a line; its watch, clock and sink) and changes nothing of it
// but what BindConstants rebuilds and SemVal's call counter. Its questions are
// asked in a context of its own, which its copies share. The context must
// outlive the game, and its world must not change while a game is in play.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/evaluator.h"
#include "core/parser.h"
#include "core/world.h"

// The two players.
enum GameSide : int {
    GAME_STUDENT = 0,
    GAME_QUILLO = 1,
};

inline GameSide OtherSide(GameSide side) { return side == GAME_STUDENT ? GAME_QUILLO : GAME_STUDENT; }

// What StartLine returns.
enum GameStartResult : int {
    GAME_STARTED = 1,          // the game is in play (or already over: an atomic sentence)
    GAME_REPORTED = 0,         // the line was refused and the reason reported through the context
                               // (empty line, no symbol, a name not in the world, a name twice)
    GAME_NOT_WELL_FORMED = -1, // the line is no formula (nothing reported)
    GAME_NOT_SENTENCE = -2,    // a formula with free variables (nothing reported)
    GAME_STOPPED = -3,         // the watch stopped the evaluation (취소): no game. Also what the
                               // calls that evaluate return when stopped, nothing changed
};


// What the side to move has to choose.
enum GameChoiceKind : int {
    GAME_CHOICE_NONE = 0,   // nothing: the game is over, or was never started
    GAME_CHOICE_PART = 1,   // one of the two parts of a ∧ or ∨ (options 0 and 1, left and right)
    GAME_CHOICE_OBJECT = 2, // an object for the quantifier's variable (one option per object)
};

// One choice offered to the side to move.
struct GameOption {
    CellIndex cell;   // GAME_CHOICE_OBJECT: the object's square; NO_CELL for a part
    std::string text; // a part: the formula printed with the objects in place;
                      // an object: its name, or its square "(3,5)"
};

// The kinds of steps in the history.
enum GameStepKind : int {
    GAME_STEP_CLAIM = 0,    // the start: the sentence and who claims what
    GAME_STEP_NEGATION = 1, // ∼A: the claim turned over
    GAME_STEP_REWRITE = 2,  // → or ↔ rewritten into the form that is played
    GAME_STEP_TURN = 3,     // a choice is due: who chooses what, and why
    GAME_STEP_CHOICE = 4,   // a side chose a part or an object, and what that means
    GAME_STEP_END = 5,      // the game is over: who won and why
};

// One step of the history, in the order played.
struct GameStep {
    GameStepKind kind;
    GameSide side;    // TURN and CHOICE: the side that chooses or chose; END: the winner;
                      // CLAIM, NEGATION, REWRITE: GAME_STUDENT (no meaning)
    std::string text; // the explanation, one or two short Korean sentences (cp949)
};

// An object chosen for a variable, for the board's marks.
struct GameBinding {
    int variable;   // SymbolTable index of the variable, SYM_X .. SYM_W
    CellIndex cell; // the object it stands for
};

// One game. Copyable: a copy is an independent game in the same position
// (the trees it shares are never changed).
struct GameAsking;

class EvaluationGame {
public:
    // A game in the context ctx, which it keeps a reference to (see above).
    explicit EvaluationGame(EvalContext& ctx);

    // Takes the calls between the two as one step for the context's watch:
    // one elapsed time since BeginGameStep, and the watch's done once, at
    // the matching EndGameStep. Pairs nest; only the outermost counts. The
    // watch is the one the context has when the outermost step begins.
    void BeginGameStep();
    void EndGameStep();

    // --- Starting -------------------------------------------------------

    // Starts a game on the NUL-terminated cp949 formula line, inspected as
    // InspectLine does (lex, BindConstants, parse, free variables), with the
    // student's claim: nonzero "the sentence is true", 0 "it is false".
    // Anything but GAME_STARTED leaves no game in play. The sentence's value
    // is the fast evaluator's, under the watch (GAME_STOPPED when stopped).
    int StartLine(const char* line, int studentClaimsTrue);

    // Starts a game on a copy of the sentence's tree, over the tables that the
    // last BindConstants built. GAME_STARTED, or GAME_NOT_SENTENCE (no game)
    // when the tree is null or has free variables.
    int StartTree(const FormulaNode* sentence, int studentClaimsTrue);

    // Ends the game in play, if any, and forgets it.
    void Stop();

    // --- The state --------------------------------------------------------

    bool Started() const;        // a game has been started and not stopped
    bool Over() const;           // the game has ended (a winner is known)
    GameSide Winner() const;     // when over: the side that won
    GameSide ToMove() const;     // while not over: the side that must choose now
    bool StudentToMove() const;  // started, not over, and the student must choose
    GameChoiceKind Choice() const; // what is to be chosen; NONE when over
    int ChoiceVariable() const;  // GAME_CHOICE_OBJECT: the variable (SYM_X..SYM_W); else -1

    // The choices offered now (empty when over): two parts, or every object of
    // the board in ascending CellIndex order.
    const std::vector<GameOption>& Options() const;

    // The option whose object stands on cell, or -1 (also when no object is
    // to be chosen).
    int OptionForCell(CellIndex cell) const;

    // The current formula, printed with the objects in place.
    std::string CurrentFormula() const;
    // The side that claims the current formula true.
    GameSide TrueSide() const;

    // What the student must do now, one short sentence; "" when it is not
    // the student's turn.
    std::string Prompt() const;

    // The student's claim about the sentence, and the sentence's value.
    bool StudentClaimsTrue() const;
    bool SentenceTrue() const;
    // The student's claim could be won from the start: it equals the value.
    bool ClaimWinnable() const;
    // When the claim could not be won: a sentence saying so, and why; else "".
    std::string UnwinnableText() const;

    // Every step so far, oldest first. The last one is the TURN of the choice
    // now due, or the END.
    const std::vector<GameStep>& History() const;

    // When over: why, the END step's text without who won ("c0은 원이
    // 아니므로 원(c0)은 거짓입니다."), for a window that names the winner
    // on its own; else "".
    std::string EndReason() const;

    // The objects chosen so far for the variables of the current position
    // (a variable chosen again shows only its latest object), in variable
    // order. Two variables may stand for the same object.
    std::vector<GameBinding> Bindings() const;

    // --- Playing ----------------------------------------------------------

    // The side to move takes option (an index into Options()). Then every
    // negation and rewriting that follows is taken, up to the next choice or
    // the end. 1 when done; 0 (nothing changes) when the game is over or the
    // index is out of range.
    int Choose(int option);

    // The side to move takes the object on cell: Choose(OptionForCell(cell)).
    int ChooseCell(CellIndex cell);

    // The option Quillo's strategy takes for the side to move now: the first
    // winning option, else 0; -1 when the game is over; GAME_STOPPED when the
    // watch stopped it.
    int StrategyOption() const;

    // 1 when the option wins for the side to move: the claim that side then
    // holds about the part or the body is true under the assignment. The fast
    // evaluator's answer; GAME_STOPPED when the watch stopped it.
    int OptionWins(int option) const;

    // The same with the plain SemVal, the reference the tests compare with.
    int ReferenceOptionWins(int option) const;

    // The side to move takes StrategyOption(), as Choose does; the game then
    // knows the value of the position it comes to, so that the strategy asks
    // nothing where the side to move cannot win, and less where it can. 1
    // when done, GAME_STOPPED (nothing changed) when the watch stopped it, 0
    // when the game is over.
    int PlayStrategy();

    // Quillo's move: when Quillo is to move, PlayStrategy() and 1;
    // GAME_STOPPED, nothing changed, when the watch stopped it; else 0 and
    // nothing changes. The window calls it whenever ToMove() is GAME_QUILLO
    // (the game never moves by itself).
    int QuilloMove();

    // --- Taking back ------------------------------------------------------

    // The student has made a choice that can be taken back.
    bool CanTakeBack() const;

    // Goes back to the position before the student's last choice, with the
    // history cut there (its last step is again the TURN of that choice) and
    // Quillo's later moves undone. 1 when done, 0 when there is none.
    int TakeBack();

private:
    struct Position {
        const FormulaNode* node;       // the current formula (in a tree the game holds)
        VariableAssignment assignment; // the objects chosen so far
        GameSide trueSide;             // the side claiming the current formula true
        int value;                     // the current formula's value there: 1, 0, or -1 not known
    };
    struct Snapshot {
        Position position;    // the position before a choice
        size_t historyLength; // the history's length before it
        GameSide mover;       // the side that chose
    };

    void Reset();
    void Advance();
    void SetUpChoice();
    void AddTurnStep();
    void Finish(GameSide winner);
    void EndAtAtom();
    void EndWithoutObjects();
    void EndWith(const std::string& reason, bool value);
    void AddStep(GameStepKind kind, GameSide side, const std::string& text);
    const FormulaNode* Hold(FormulaNode* tree);
    Position AfterOption(int option) const;
    int StrategyChoice(int* wins) const;
    int ChooseKnowing(int option, bool wins);

    bool started_;                    // a game is in play or over
    bool over_;                       // it has ended
    GameSide winner_;                 // when over: who won
    bool studentClaimsTrue_;          // the student's claim about the sentence
    bool sentenceTrue_;               // the sentence's value (SemVal)
    Position position_;               // where the game stands
    GameChoiceKind choice_;           // what is to be chosen there
    GameSide mover_;                  // who chooses it
    std::vector<GameOption> options_; // what may be chosen
    std::vector<GameStep> history_;   // every step so far
    std::string endReason_;           // when over: why (EndReason)
    std::vector<Snapshot> snapshots_; // the position before each choice, for the take-back
    std::vector<std::shared_ptr<FormulaNode>> trees_; // the sentence's copy and every rewritten form
    EvalContext* ctx_;                   // the game's context: not owned
    std::shared_ptr<GameAsking> asking_; // the questions' own context and the step under way (shared by copies)
};

// --- Texts, shared with the window --------------------------------------

// The formula at node in the editor's notation ("∀x (원(x) → ∼사각형(x))"),
// each free variable that the assignment gives an object replaced by that
// object's name or square. Null assignment: nothing replaced.
std::string PrintFormula(const World& world, const FormulaNode* node, const VariableAssignment* assignment);

// How the texts speak of the object on cell of the world: its name ("c0"), or for an
// object without a name its square "(column,row)", counted from 1.
std::string ObjectName(const World& world, CellIndex cell);

// The player's name as the texts use it: "학생" or "Quillo".
const char* SideName(GameSide side);

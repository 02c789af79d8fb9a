// SPDX-License-Identifier: GPL-3.0-or-later
// The world engine: for a board and sentences each with the truth value
// wanted, the board nearest to the given one on which every sentence has its
// value, or the proof that no board has them all, with the sentences that
// cannot have their values together, as few as the solver narrows them to.
//
// Nearest means the fewest squares changed: a square changes when it gains
// or loses an object, or when its object's kind or name differs (a move
// changes two squares; a name left on an empty square does not count).
// Among the boards with the fewest squares changed, the engine then looks
// for one with the fewest properties changed (CountChangedProperties), so
// that an object keeps its shape, size, name and square unless the
// sentences need them changed; that second search has a bounded share of
// time and keeps the best board it has when the share runs out. In a
// found world no name is borne by two objects and every name the sentences
// use is borne by exactly one, so that every line can be inspected.
//
// The search is handed to the Z3 solver's SAT core: a board, then one with
// fewer changes, until the solver proves that none has fewer. Every world it
// proposes is inspected with the evaluator before it is returned, and one
// that fails that check is a fault, never a result.
// No window code here: a caller that wants to show progress or offer to
// stop passes a watch, as for a long inspection. The engine keeps nothing
// between calls: it checks a proposed board in an evaluation context of its
// own, and what a test changes of its work comes in WorldSearchSettings.
#pragma once

#include <string>

#include "core/context.h"
#include "core/fast_eval.h"
#include "core/world.h"

// One sentence line and the truth value it is to have.
struct WorldGoal {
    const char* text; // NUL-terminated cp949 line
    int wanted;       // 1 true, 0 false
};

enum WorldSearchOutcome : int {
    WORLD_FOUND = 0,        // cells and changes hold the nearest world
    WORLD_NONE = 1,         // no board gives every sentence its value (proved)
    WORLD_STOPPED = 2,      // the watch stopped the search
    WORLD_TOO_LARGE = 3,    // the sentences unroll to more than the engine takes on
    WORLD_NOT_SENTENCE = 4, // goal badGoal is no well-formed sentence
    WORLD_FAULT = 5,        // the solver failed, or its world failed the check; see detail
};

// The most goals WorldSearchResult's core lists (a document has at most 50 lines).
constexpr int WORLD_CORE_MAX = 64;

struct WorldSearchResult {
    WorldSearchOutcome outcome;
    Cell cells[GRID_CELLS]; // WORLD_FOUND: the new board, indexed by CellIndex
    int changes;            // WORLD_FOUND: squares changed from the given board (the least)
    int properties;         // WORLD_FOUND: properties changed (CountChangedProperties)
    int stopped;            // WORLD_FOUND: the watch stopped the search for fewer properties
    int finerCut;           // WORLD_FOUND: that search ended before its proof, its share of work used up
    int badGoal;            // WORLD_NOT_SENTENCE: the goal's index
    // WORLD_NONE: goals that no board gives their values together, as few as
    // the solver narrows them to: their indexes, ascending (the first
    // WORLD_CORE_MAX of coreCount). With coreFewest, leaving out any one of
    // them leaves goals that some board gives their values; without it the
    // watch stopped the narrowing (or the solver failed at it), and the set
    // is the one found so far (at first every goal), impossible all the same.
    int coreCount;
    int core[WORLD_CORE_MAX];
    int coreFewest;
    char detail[200];       // WORLD_FAULT: what went wrong, in English
};

// What a test spoils the solver's world with before the evaluator's check
// (to see that a world failing it is a fault, never shown).
typedef void (*WorldProposalFilter)(Cell cells[GRID_CELLS]);

constexpr unsigned long long FINER_WORK_WHOLE = ~0ull;

// What a caller may change of a search; the program's own search takes the
// defaults.
struct WorldSearchSettings {
    // The finer descent (the fewest properties among the boards with the
    // fewest squares) is bounded by the solver's count of work, never by
    // time, so that the same problem gives the same board on any machine and
    // under any load. Its share: a count of Z3's resource units,
    // FINER_WORK_WHOLE to let it run to its proof, or 0 for the program's own
    // share (FINER_* in find_world.cpp).
    unsigned long long finerWork = 0;
    // Null (the program): none.
    WorldProposalFilter proposalFilter = nullptr;
    // Where the watch's time comes from, as an evaluation context's clock;
    // empty: the steady clock.
    EvaluationClock clock;
    // The context in which the proposed board is checked by the inspection
    // (its board, binding, sink and watch are replaced meanwhile); null: one
    // of the engine's own. A caller that searches often lends one, so that
    // the fast evaluator's state is made once.
    EvalContext* check = nullptr;
    // WORLD_NONE: the goals are narrowed to those that cannot have their
    // values together (WorldSearchResult's core), which takes the solver a
    // few more proofs. A caller that needs only the outcome turns it off: the
    // core is then every goal, coreFewest 0 (unless there is one goal).
    bool narrowCore = true;
};

// Searches for the nearest board to `given` on which every goal has its
// wanted value. With a watch whose poll is set, the search runs on a thread
// of its own while the calling thread calls poll about every 20 ms with the
// milliseconds since the search began, read from the settings' clock; poll
// returning 1 stops the search (WORLD_STOPPED), and done is called at the
// end if poll was called. The evaluator's check runs on the calling thread,
// in a context of the engine's own. Only a stop depends on time: every other
// bound of the search is counted work (settings.finerWork), so that the same
// goals on the same board give the same result on any machine and under any
// load. Returns result->outcome.
WorldSearchOutcome FindNearestWorld(const Cell given[GRID_CELLS], const WorldGoal* goals, int count,
                                    const EvaluationWatch* watch, WorldSearchResult* result,
                                    const WorldSearchSettings& settings = WorldSearchSettings());

// The squares that differ between two boards, by the rule above.
int CountChangedSquares(const Cell before[GRID_CELLS], const Cell after[GRID_CELLS]);

// The properties that differ between two boards, square by square: whether
// it holds an object, and its object's shape, size and name (an empty square
// has none of the three; a name on an empty square means nothing). A new
// unnamed object costs 3, an object removed 3 or 4 with its name, a move of
// a named object 8, a size or a name changed 1.
int CountChangedProperties(const Cell before[GRID_CELLS], const Cell after[GRID_CELLS]);

// 1 when the line is one well-formed formula without free variables (its
// names need not be borne); nothing is reported.
int IsSentenceLine(const char* text);

// The solver's name and version, e.g. "Z3 4.8.12", made at each call.
std::string WorldSolverVersion();

// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation context: everything an evaluation reads and keeps, in one
// record that the caller owns and passes down. Lexing, parsing, binding names,
// the plain and the fast evaluator, the inspection, the game, the world engine
// and the grading take it explicitly, so that two evaluations with two
// contexts can run side by side on two threads and never meet: nothing of an
// evaluation is kept at namespace or file scope.
//
// A context is made once and reused: the fast evaluator keeps what it built
// for one sentence (its memo words, the world's masks) for the next one in
// the same context. It is moved, not copied.
#pragma once

#include <functional>
#include <memory>

#include "core/world.h"

// A watch over long evaluations. poll is called every few thousand steps with
// the milliseconds since the evaluation began and returns 1 to stop it, 0 to
// go on. done is called once at the end of every evaluation that called poll
// at least once, however it ended. Either may be empty. Each may carry its
// own state (a lambda's captures), so that evaluations side by side each
// have their own time limit.
struct EvaluationWatch {
    std::function<int(int elapsedMs)> poll;
    std::function<void()> done;
};

// Where the watch's time comes from: milliseconds (fractions allowed) since
// any fixed moment, never running backwards. It is read when an evaluation
// begins and at each poll. Empty: the standard library's steady clock; a test
// sets its own, to decide itself how much time each poll finds passed.
typedef std::function<double()> EvaluationClock;

// Receives every report of an evaluation: the fatal flag (after overflow
// handling, see report.h) and the NUL-terminated cp949 text. Empty: reports
// are dropped.
typedef std::function<void(int fatal, const char* text)> ContextSink;

// A bound on the calls of SemVal, for a caller that tries the plain
// evaluation first and turns to another way when it runs long. Once the
// context's semValCalls passes `until`, every call returns 0 at once and sets
// `spent`; the value of such an evaluation means nothing and is thrown away.
// No bound (until at its largest) unless that caller sets one; it puts it
// back after.
struct SemValBound {
    unsigned long long until; // the last call that still evaluates
    int spent;                // a call came after it
};

// The fast evaluator's working state (fast_eval.h), made on its first use in
// a context and kept with it.
struct FastEvalState;
struct FastEvalStateDeleter {
    void operator()(FastEvalState* state) const;
};

struct EvalContext {
    // The world as a value: the board, the occupied cells (the domain of
    // both quantifiers, in ascending CellIndex order) and for each label
    // 1..15 the cell of the object bearing it, or NO_CELL (entry 0 unused).
    // The board is the caller's to fill; BindConstants rebuilds the other two
    // from it at the start of every inspection.
    World world = {};
    OccupiedCellList occupied = {};
    CellIndex binding[LABEL_MAX + 1] = {}; // every entry NO_CELL until the first BindConstants

    EvaluationWatch watch = {nullptr, nullptr}; // none: nothing watches, nothing stops
    EvaluationClock clock;                      // empty: the steady clock
    ContextSink sink;                           // where reports go

    unsigned long long semValCalls = 0;   // calls of SemVal in this context (every node evaluated counts)
    SemValBound semValLimit = {~0ull, 0}; // see SemValBound

    std::unique_ptr<FastEvalState, FastEvalStateDeleter> fast; // made on first use

    EvalContext();
    ~EvalContext();
    EvalContext(EvalContext&&) noexcept;
    EvalContext& operator=(EvalContext&&) noexcept;
    EvalContext(const EvalContext&) = delete;
    EvalContext& operator=(const EvalContext&) = delete;
};

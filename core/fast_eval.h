// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator: whether a sentence is true in a context's world, with
// the same answer as the plain SemVal but without trying every object for
// every quantifier one by one. It reads the context's board, occupied cells
// and names' binding and never changes them; its working state (memos,
// masks, knobs, counters) is the context's own (core/context.h).
//
// A long evaluation can be watched and stopped: the evaluator calls the
// context's watch's poll now and then with the time since it began, and
// stops when it says so. This file holds no window code; the window program
// and the checker install their own watch.
#pragma once

#include <string>

#include "core/context.h"
#include "core/parser.h"

// What FastSemVal returns when the watch stopped the evaluation.
constexpr int EVALUATION_STOPPED = -1;

// The truth of the sentence at root in the context's world (ctx.world,
// ctx.occupied, ctx.binding): 1 true, 0 false, or EVALUATION_STOPPED when
// the context's watch stopped it. Always the value that SemVal gives with
// every variable unassigned. A tree that is no sentence over the world's
// names, or a world without objects, is handed to SemVal itself, which then
// reports what it reports. The context keeps the evaluator's state (made on
// its first use) for the next sentence; two contexts evaluate side by side.
int FastSemVal(EvalContext& ctx, const FormulaNode* root);

// The rewritings that FastSemVal may take, one bit each; all of them unless
// a test turns some off to check each one alone against SemVal. Renaming
// bound variables apart and moving quantifiers past the parts that do not
// mention their variable are always done.
enum FastRewrite : unsigned {
    REWRITE_ABSORB = 1u << 0,     // a formula twice in one ∧ or ∨ counts once; with its negation it decides; A ↔ A holds
    REWRITE_IDENTITY = 1u << 1,   // ∀y y ＝ t, ∃y y ≠ t and the like: decided by the number of objects
    REWRITE_ONE_POINT = 1u << 2,  // ∀y (y ≠ t ∨ φ) is φ[t/y], ∃y (y ＝ t ∧ φ) is φ[t/y]
    REWRITE_DISTRIBUTE = 1u << 3, // ∨ over ∧ under ∀ (∧ over ∨ under ∃), a small ↔ in ∧ and ∨, where a part then leaves
    REWRITE_SEARCH = 1u << 4,     // blocks of ∃ (∀) over atoms: a search over object sets
    REWRITE_ALL = (1u << 5) - 1,
};

// The nodes a search tries on the evaluation's own thread before it shares
// the rest out, the steps a block that may go either way runs its loops
// before the search takes over, and the nodes a search goes through before
// it tells objects apart by their atoms: the program's own values (see
// FastEvalKnobs).
constexpr unsigned long long FAST_EVAL_SEARCH_ALONE = 1u << 14;
constexpr unsigned long long FAST_EVAL_ATTEMPT_STEPS = 1u << 17;
constexpr unsigned long long FAST_EVAL_COMPARE_AFTER = 256;
constexpr unsigned long long COMPARE_NEVER = ~0ull;

// The calls of SemVal that a sentence whose rewriting runs long is given
// before the rewriting goes on: when SemVal decides within them, its value
// is the answer and nothing is evaluated fast (0: SemVal is never tried).
// By default about what the rest of such a rewriting costs, so that a try
// that fails loses about as much time as one that succeeds saves. Before a
// ↔ with a ↔ inside is written out, SemVal is tried sooner with fewer
// calls (a few dozen per object, at most these); the full try may follow.
constexpr unsigned long long FAST_EVAL_PLAIN_CALLS = 4096;

// What a context's fast evaluator may do, each with the program's own value
// as its default. None of them changes a value found; tests move them to
// reach each way of evaluating, the grading to keep its threads to itself.
struct FastEvalKnobs {
    // The rewritings it may take (FastRewrite bits).
    unsigned rewrites = REWRITE_ALL;
    // The threads that a long search over object sets is shared out among;
    // 0 for one per core of the machine. The value found never depends on it.
    int threads = 0;
    // The nodes that a search tries on the evaluation's own thread before it
    // shares the rest out (tests lower it, so that small searches are shared
    // out too).
    unsigned long long searchAlone = FAST_EVAL_SEARCH_ALONE;
    // The steps a block that may go either way runs its loops before the
    // search takes over (tests lower it to 1, so that the search always
    // does, or raise it, so that it never does).
    unsigned long long attemptSteps = FAST_EVAL_ATTEMPT_STEPS;
    // The nodes a search goes through before it tells objects apart by
    // their atoms (tests lower it to 0, so that small searches do it from
    // the start, or set it to COMPARE_NEVER, so that no search does).
    unsigned long long compareAfter = FAST_EVAL_COMPARE_AFTER;
    // The calls of SemVal given to a sentence whose rewriting runs long (see
    // FAST_EVAL_PLAIN_CALLS).
    unsigned long long plainCalls = FAST_EVAL_PLAIN_CALLS;
};

// What a context's fast evaluator counted since the context was made.
struct FastEvalCounters {
    unsigned long long steps;          // evaluation steps (quantifier bodies tried)
    unsigned long long searches;       // blocks evaluated as searches
    unsigned long long sharedSearches; // of them, those shared out among threads
    unsigned long long sharedChecked;  // of those, the ones with checks, each thread asking them with its own state
};

// What the last preparation of a sentence for FastSemVal did (its rewriting
// and planning), for the tests and benchmarks that check that the budgets of
// the rewritings hold.
struct FastPrepareStats {
    long steps;           // rewriting steps taken (the most of any compilation)
    long stepBudget;      // the most that may be taken
    long growth;          // nodes the rewritings that copy made, kept or undone (the most of any compilation):
                          // once it reaches the budget, those under way stop at their next step
    long growthKept;      // of them, the nodes that the formula keeps: below the budget
    long growthBudget;    // the most they may make
    long compared;        // pairs of formulas compared, to find one twice or with its negation
    long compareBudget;   // the most pairs that may be compared
    int widest;           // operands of the widest ∧ or ∨ made
    long originalNodes;   // nodes of the sentence compiled without the rewritings that copy, as a tree
                          // (the formula evaluated when nothing was copied)
    long treeNodes;       // nodes of the formula evaluated, as a tree
    long treeBudget;      // the most the copies may make it (a multiple of originalNodes, or of the sentence's
                          // own nodes when it was not compiled without them); 0 when nothing was copied
    long nodesMade;       // nodes made in all, kept or not
    double originalWork;  // a bound on the work of evaluating the sentence without the copies (0 when not compiled)
    double rewrittenWork; // the same with the copies (0 when nothing was copied)
    double workBudget;    // the most rewrittenWork may be for the copies to be kept: a multiple of originalWork,
                          // or a fixed bound below which they are kept unweighed
    int original;         // the copies passed a budget: the formula evaluated is the one without them
    int sharedMemos;      // quantified formulas given the memo of another copy of theirs
    int plainDecided;     // SemVal, tried once the rewriting ran long (or before a ↔ with a ↔ inside was
                          // written out), decided the sentence: the preparation
                          // stopped there, and the rest of the record tells what it had done till then
    long plainCalls;      // the calls SemVal took when tried, or was given when it did not decide; 0 not tried
    double prepareMs;     // the time the preparation took, milliseconds
};

// The knobs of ctx's fast evaluator, to read or set; the counters, and what
// its last preparation did (all zero while it has evaluated nothing). The
// first makes the state when the context has none.
FastEvalKnobs& FastKnobsOf(EvalContext& ctx);
// A copy of ctx's knobs, the program's own while it has no state: for an
// evaluation done on its behalf in another context (the game's questions).
FastEvalKnobs FastKnobsIn(const EvalContext& ctx);
const FastEvalCounters& FastCountersOf(const EvalContext& ctx);
const FastPrepareStats& FastLastPrepareOf(const EvalContext& ctx);

// What FastSemVal would do with the sentence at root, without evaluating
// it, as cp949 lines each ending in a line break: first "rewritten: " and
// the formula the rewritings made (in the language's own symbols; bound
// variables renamed apart get a number, x1, x2...), then one "plan: " line
// per quantifier, indented as they nest, saying whether it has one value or
// a set over which variable (its vector variable), how its own variable is
// tried, whether it is remembered and by which variables (copies that share
// one memo name the same number), and which blocks are searched. A sentence
// that SemVal evaluates gives one line saying so. Reads the context's world
// as FastSemVal does; changes its last preparation's record as a
// preparation does.
std::string ExplainFastSemVal(EvalContext& ctx, const FormulaNode* root);

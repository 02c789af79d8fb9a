// SPDX-License-Identifier: GPL-3.0-or-later
// A context's fast evaluator knobs (core/fast_eval.h) set for one scope:
// the scope saves every knob when it begins and puts each back when it
// ends, however it ends (a failed ASSERT returns from the middle of a
// test), so that a test sets only what it tries and never retypes the
// program's own defaults to undo it.
//
//     {
//         FastKnobScope knobs; // the test's context, or FastKnobScope knobs(ctx)
//         knobs->threads = 2;
//         ... // evaluate
//     } // every knob as it was
#pragma once

#include "core/fast_eval.h"
#include "tests/support/test_context.h"

// The program's own values: the record's defaults.
inline const FastEvalKnobs PRODUCT_KNOBS = FastEvalKnobs{};

struct FastKnobScope {
    FastEvalKnobs& knobs;
    const FastEvalKnobs saved;

    explicit FastKnobScope(EvalContext& ctx = TestContext()) : knobs(FastKnobsOf(ctx)), saved(knobs) {}
    FastKnobScope(const FastKnobScope&) = delete;
    FastKnobScope& operator=(const FastKnobScope&) = delete;
    ~FastKnobScope() { Restore(); }

    FastEvalKnobs* operator->() { return &knobs; }

    // Every knob back to what it was when the scope began.
    void Restore() const { knobs = saved; }
};

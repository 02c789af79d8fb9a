// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator's knobs (core/fast_eval.h) set for one scope: the
// scope saves every knob when it begins and puts each back when it ends,
// however it ends (a failed ASSERT returns from the middle of a test), so
// that a test sets only what it tries and never retypes the program's own
// defaults to undo it.
//
//     {
//         FastEvalKnobs knobs;
//         FastEvalThreads = 2;
//         ... // evaluate
//     } // every knob as it was
#pragma once

#include "core/fast_eval.h"

// The knobs' values at one moment.
struct FastEvalKnobValues {
    unsigned rewrites;
    int threads;
    unsigned long long searchAlone;
    unsigned long long attemptSteps;
    unsigned long long compareAfter;

    static FastEvalKnobValues Now()
    {
        return {FastEvalRewrites, FastEvalThreads, FastEvalSearchAlone, FastEvalAttemptSteps, FastEvalCompareAfter};
    }
    void Set() const
    {
        FastEvalRewrites = rewrites;
        FastEvalThreads = threads;
        FastEvalSearchAlone = searchAlone;
        FastEvalAttemptSteps = attemptSteps;
        FastEvalCompareAfter = compareAfter;
    }
};

// The program's own values, as the process starts: the knobs are constants
// the program initialises before any code runs, and no test has run yet
// when this is read.
inline const FastEvalKnobValues PRODUCT_KNOBS = FastEvalKnobValues::Now();

struct FastEvalKnobs {
    const FastEvalKnobValues saved = FastEvalKnobValues::Now();

    FastEvalKnobs() = default;
    FastEvalKnobs(const FastEvalKnobs&) = delete;
    FastEvalKnobs& operator=(const FastEvalKnobs&) = delete;
    ~FastEvalKnobs() { Restore(); }

    // Every knob back to what it was when the scope began.
    void Restore() const { saved.Set(); }
};

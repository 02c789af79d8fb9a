// SPDX-License-Identifier: GPL-3.0-or-later
// A clock for an evaluation context's watch that the test drives instead of
// the machine: every reading is stepMs later than the one before. The
// evaluator reads it when an evaluation begins and at each poll (every few
// thousand steps), so that the k-th poll of an evaluation finds k * stepMs
// passed, on any machine at any speed. Set in the context (the test's own
// unless another is given) for the object's lifetime.
#pragma once

#include "core/context.h"
#include "tests/support/test_context.h"

class FakeEvaluationClock {
public:
    explicit FakeEvaluationClock(double stepMs, EvalContext& ctx = TestContext()) : ctx_(ctx), previous_(ctx.clock)
    {
        double* now = &now_;
        ctx.clock = [now, stepMs]() { return *now += stepMs; };
    }
    ~FakeEvaluationClock() { ctx_.clock = previous_; }
    FakeEvaluationClock(const FakeEvaluationClock&) = delete;
    FakeEvaluationClock& operator=(const FakeEvaluationClock&) = delete;

    // The clock itself, for a command run that takes one.
    const EvaluationClock& clock() const { return ctx_.clock; }

private:
    EvalContext& ctx_;
    EvaluationClock previous_;
    double now_ = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// A clock for the fast evaluator's watch that the test drives instead of the
// machine: every reading is stepMs later than the one before. The evaluator
// reads it when an evaluation begins and at each poll (every few thousand
// steps), so that the k-th poll of an evaluation finds k * stepMs passed, on
// any machine at any speed. Installed for the object's lifetime.
#pragma once

#include "core/fast_eval.h"

class FakeEvaluationClock {
public:
    explicit FakeEvaluationClock(double stepMs)
    {
        now_ = 0;
        step_ = stepMs;
        previous_ = SetEvaluationClock(Read);
    }
    ~FakeEvaluationClock() { SetEvaluationClock(previous_); }
    FakeEvaluationClock(const FakeEvaluationClock&) = delete;
    FakeEvaluationClock& operator=(const FakeEvaluationClock&) = delete;

private:
    static double Read() { return now_ += step_; }
    inline static double now_ = 0;
    inline static double step_ = 0;
    EvaluationClock previous_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// A test's watch around the program's: for the object's lifetime the test's
// poll and end stand in for the program's watch, which is kept in `program`
// so that the test's own calls can pass each poll and the end on to it.
#pragma once

#include "core/fast_eval.h"

struct WatchAround {
    WatchAround(EvaluationWatch& program, EvaluationWatch around) : program(program)
    {
        program = SetEvaluationWatch(nullptr);
        SetEvaluationWatch(&around);
    }
    ~WatchAround() { SetEvaluationWatch(&program); }
    WatchAround(const WatchAround&) = delete;
    WatchAround& operator=(const WatchAround&) = delete;

    EvaluationWatch& program;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// A test's watch around the program's: for the object's lifetime the test's
// poll and end stand in for the context's watch, which is kept in `program`
// so that the test's own calls can pass each poll and the end on to it.
#pragma once

#include "core/context.h"

struct WatchAround {
    WatchAround(EvalContext& ctx, EvaluationWatch& program, EvaluationWatch around) : ctx(ctx), program(program)
    {
        program = ctx.watch;
        ctx.watch = around;
    }
    ~WatchAround() { ctx.watch = program; }
    WatchAround(const WatchAround&) = delete;
    WatchAround& operator=(const WatchAround&) = delete;

    EvalContext& ctx;
    EvaluationWatch& program;
};

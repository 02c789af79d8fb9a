// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation context's making, moving and ending. Its fast evaluator's
// state is made on first use (fast_eval.cpp), which also ends it.
#include "core/context.h"

EvalContext::EvalContext()
{
    // No name is bound before the first inspection.
    for (int label = 0; label <= LABEL_MAX; label++)
        binding[label] = NO_CELL;
}

EvalContext::~EvalContext() = default;
EvalContext::EvalContext(EvalContext&&) noexcept = default;
EvalContext& EvalContext::operator=(EvalContext&&) noexcept = default;

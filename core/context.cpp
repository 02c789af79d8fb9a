// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation context's making, moving and release; the fast evaluator's
// state it owns is released here, where its type is complete.
#include "core/context.h"

#include "core/fast_eval_internal.h"

void FastEvalStateDeleter::operator()(FastEvalState* state) const
{
    delete state;
}

EvalContext::EvalContext()
{
    // No name is bound before the first inspection.
    for (int label = 0; label <= LABEL_MAX; label++)
        binding[label] = NO_CELL;
}

EvalContext::~EvalContext() = default;
EvalContext::EvalContext(EvalContext&&) noexcept = default;
EvalContext& EvalContext::operator=(EvalContext&&) noexcept = default;

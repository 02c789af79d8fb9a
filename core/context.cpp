// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation context's making, moving and ending. Its fast evaluator's
// state is made on first use (fast_eval.cpp), which also ends it.
#include "core/context.h"

EvalContext::EvalContext() = default;
EvalContext::~EvalContext() = default;
EvalContext::EvalContext(EvalContext&&) noexcept = default;
EvalContext& EvalContext::operator=(EvalContext&&) noexcept = default;

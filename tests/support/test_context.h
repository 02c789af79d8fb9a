// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation context of the test being run, for the tests that evaluate
// without the window program (whose context is the panels' DocumentContext).
// Every test starts with a fresh one: an empty board, no name bound, no
// watch, no clock, no sink; what a test sets in it ends with the test.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/context.h"

namespace test_context {

inline std::unique_ptr<EvalContext>& Slot()
{
    static std::unique_ptr<EvalContext> context;
    return context;
}

// What a test binary does to each fresh context before its test runs (a
// knob that all its tests share); empty: nothing.
inline std::function<void(EvalContext&)>& EachFreshContext()
{
    static std::function<void(EvalContext&)> prepare;
    return prepare;
}

inline std::unique_ptr<EvalContext> FreshContext()
{
    auto context = std::make_unique<EvalContext>();
    if (EachFreshContext())
        EachFreshContext()(*context);
    return context;
}

// Makes the context afresh as each test starts.
struct FreshForEachTest : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Slot() = FreshContext(); }
};

inline const bool REGISTERED = (testing::UnitTest::GetInstance()->listeners().Append(new FreshForEachTest), true);

} // namespace test_context

inline EvalContext& TestContext()
{
    std::unique_ptr<EvalContext>& context = test_context::Slot();
    if (!context)
        context = test_context::FreshContext();
    return *context;
}

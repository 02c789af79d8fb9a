// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of every GUI test program (tests/cmake/QuilloTests.cmake builds
// it into each): the window system is connected once, before any test runs,
// and not while ctest only lists the tests, which needs no display.
#include <gtest/gtest.h>

#include "platform/platform.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests) && PlatformInit(argc, argv) != 0)
        return 1;
    return RUN_ALL_TESTS();
}

// Test entry of the progress window tests: the window system is connected
// once, before any test runs, and not while ctest only lists the tests.
#include <gtest/gtest.h>

#include "platform/platform.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests) && PlatformInit(argc, argv) != 0)
        return 1;
    return RUN_ALL_TESTS();
}

// Test entry: the window system is connected once, before any test runs.
#include <gtest/gtest.h>

#include "platform/platform.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as ctest's discovery does) needs no display.
    if (!::testing::GTEST_FLAG(list_tests) && PlatformInit(argc, argv) != 0) return 1;
    return RUN_ALL_TESTS();
}

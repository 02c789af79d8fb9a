// SPDX-License-Identifier: GPL-3.0-or-later
// A box that no test has answered is the real one: it stays on the screen
// and the program waits for the user, on the offscreen platform as anywhere.
// The quillo executable itself carries no test answers at all
// (no_test_code.sh); here the program runs inside the test process with the
// answers switched off (TestShowForReal), as the executable runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_fixture.h"
#include "tests/support/watchdog.h"

namespace {

// What the user saw while the box was up, and whether the start-up had
// already gone on by then.
struct WhileTheBoxWasUp {
    int runs = 0;
    int boxShown = 0;
    std::string text;
    int startReturned = 0;
};
WhileTheBoxWasUp g_seen;
int g_startReturned = 0;

// The user reads the box and presses its OK.
void LookAndPressOk()
{
    g_seen.runs++;
    g_seen.boxShown = TestBoxOnScreen(&g_seen.text);
    g_seen.startReturned = g_startReturned;
    TestPressBoxButton(ANSWER_OK);
}

class RealBoxTest : public QuilloApp {
protected:
    void SetUp() override
    {
        g_seen = WhileTheBoxWasUp();
        g_startReturned = 0;
        TestTakeBoxes();
    }
    void TearDown() override
    {
        TestShowForReal(0);
        TestWhenModalShown(nullptr);
        QuilloApp::TearDown();
    }
};

TEST_F(RealBoxTest, AnUnreadableStartUpFileShowsABoxThatWaitsForTheUser)
{
    TestShowForReal(1);
    TestWhenModalShown(LookAndPressOk);
    {
        // Should the user's press not close it, the box would wait for ever.
        Watchdog guard("the start-up with its box pressed OK");
        Start("/nonexistent-quillo-folder/missing.sem");
    }
    g_startReturned = 1;
    EXPECT_EQ(g_seen.runs, 1) << "no modal box or dialog came on the screen";
    EXPECT_EQ(g_seen.boxShown, 1);
    EXPECT_EQ(g_seen.text, "File missing.sem cannot be read!");
    EXPECT_EQ(g_seen.startReturned, 0) << "the start-up went on while the box was up";
    EXPECT_EQ(TestBoxOnScreen(nullptr), 0);
    EXPECT_EQ(TestTakeBoxes().size(), 1u);
    EXPECT_TRUE(ProgramRunning());
}

} // namespace

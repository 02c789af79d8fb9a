// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is quillo-check's --timeout: a line whose
// inspection runs longer than the time given is not inspected and gets the
// stopped message as its error line; the other lines are checked as ever;
// a time that is no positive number is refused.
//
// How long a line runs is decided by the evaluation's clock. The checker's
// command line runs here in the test's own process with a clock that the
// test drives (FakeEvaluationClock), so that which lines stop depends on how
// often their evaluation is polled and not on the machine's speed. One run
// of the real executable, on the real clock, keeps the whole path covered:
// its long line takes the fast evaluation about a second on a full board,
// a hundred times the short timeout it is given.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/world.h"
#include "support/check_command.h"
#include "support/cp949.h"
#include "support/fake_clock.h"
#include "support/long_sentence.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const char* const LONG = LONG_SENTENCE;
// Polled about 15 times on the board below (some 60000 steps), true there.
const char* const POLLED = "∀x∀y∀z∀u (((∼더크다(x, y) ∧ ∼더작다(x, y)) ∨ (∼더크다(x, z) ∧ ∼더작다(x, z))) ∨ "
                           "(((∼더크다(x, u) ∧ ∼더작다(x, u)) ∨ (∼더크다(y, z) ∧ ∼더작다(y, z))) ∨ "
                           "((∼더크다(y, u) ∧ ∼더작다(y, u)) ∨ (∼더크다(z, u) ∧ ∼더작다(z, u)))))";
// Never polled: a handful of steps.
const char* const QUICK = "∀x (x ＝ x ∧ ∃y y ≠ x)";

struct CheckerRun {
    int status;      // exit status
    std::string out; // standard output and standard error, in that order
};

// quillo-check run as a program.
CheckerRun RunChecker(const std::string& arguments)
{
    CheckerRun run = {-1, ""};
    std::string command = std::string(QUILLO_CHECK_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A document of the given lines (UTF-8) on a full board.
std::string WriteDocument(const fs::path& dir, const std::vector<const char*>& lines)
{
    fs::create_directories(dir);
    std::string path = (dir / "long.sem").string();
    FILE* file = fopen(path.c_str(), "wb");
    fputs("** Editing this file is not recommended. **\r\n", file);
    for (const char* line : lines)
        fprintf(file, "%s\r\n", Cp949(line).c_str());
    fputs("**\r\n", file);
    for (int c = 0; c < GRID_CELLS; c++)
        fprintf(file, " %2d %2d\r\n", 1 + (c * 4 + c / 3) % KIND_MAX, 0);
    fclose(file);
    return path;
}

const char STOPPED[] = "error: 조사를 중단했습니다.";

// What quillo-check prints for the document at path, one result per line.
std::string Reported(const std::string& path, const char* const* results, int lines)
{
    std::string out;
    for (int line = 0; line < lines; line++)
        out += path + ":" + std::to_string(line + 1) + ": " + results[line] + "\n";
    return out;
}

// Each poll finds 10 ms more passed: POLLED ends after about 150 ms of this
// clock, LONG would take minutes of it.
TEST(CheckerTimeout, ALineStopsOnceItsPollsFindTheTimeUp)
{
    ScratchFolder folder("quillo-timeout");
    std::string path = WriteDocument(folder.path, {QUICK, POLLED, LONG, "원(x"});
    struct Case {
        std::vector<std::string> options;
        const char* results[4]; // by line
    };
    const Case cases[] = {
        {{"--timeout", "0.3"}, {"1 1 1", "1 1 1", STOPPED, "0 0 0"}},
        {{"--timeout", "0.3", "--"}, {"1 1 1", "1 1 1", STOPPED, "0 0 0"}},
        {{"--timeout", "0.1"}, {"1 1 1", STOPPED, STOPPED, "0 0 0"}},
    };
    for (const Case& c : cases) {
        FakeEvaluationClock clock(10);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(path);
        CheckCommandRun run = RunCheckInProcess(arguments);
        const std::string expected = Reported(path, c.results, 4);
        EXPECT_EQ(run.status, 0) << c.options[1];
        EXPECT_EQ(run.out + run.err, expected) << c.options[1];
    }
}

// Without --timeout every line has 10 seconds; --timeout 0 sets no limit.
// Each poll finds a second more passed: POLLED (about 15 polls) is past the
// 10 seconds.
TEST(CheckerTimeout, EveryLineHasTenSecondsUnlessTheTimeoutSaysOtherwise)
{
    ScratchFolder folder("quillo-timeout");
    std::string path = WriteDocument(folder.path, {QUICK, POLLED});
    struct Case {
        std::vector<std::string> options;
        const char* results[2]; // by line
    };
    const Case cases[] = {
        {{}, {"1 1 1", STOPPED}},
        {{"--timeout", "0"}, {"1 1 1", "1 1 1"}},
        {{"--timeout", "30"}, {"1 1 1", "1 1 1"}},
        {{"--timeout", "5"}, {"1 1 1", STOPPED}},
    };
    for (const Case& c : cases) {
        FakeEvaluationClock clock(1000);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(path);
        CheckCommandRun run = RunCheckInProcess(arguments);
        const std::string expected = Reported(path, c.results, 2);
        EXPECT_EQ(run.status, 0) << arguments.size();
        EXPECT_EQ(run.out + run.err, expected) << arguments.size();
    }
}

// The program itself, on the real clock: the endless line stops, the others
// are checked (the quick one is over before the first poll).
TEST(CheckerTimeout, TheProgramStopsALineThatRunsTooLong)
{
    ScratchFolder folder("quillo-timeout");
    std::string path = WriteDocument(folder.path, {QUICK, LONG, "원(x"});
    CheckerRun run = RunChecker("--timeout 0.01 " + path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, path + ":1: 1 1 1\n" + path + ":2: " + STOPPED + "\n" + path + ":3: 0 0 0\n");
}

TEST(CheckerTimeout, ATimeThatIsNoNumberOrBelowZeroIsRefused)
{
    const char* const arguments[] = {"--timeout", "--timeout -0.5 x.sem", "--timeout -2 x.sem",
                                     "--timeout soon x.sem", "--timeout 1e400 x.sem", "--timeout nan x.sem"};
    for (const char* a : arguments) {
        CheckerRun run = RunChecker(a);
        EXPECT_EQ(run.status, 2) << a;
        EXPECT_NE(run.out.find("--timeout"), std::string::npos) << a << ": " << run.out;
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is quillo-check as a teacher or a script runs it:
// the binary is run on files in a folder, and its standard output, standard
// error and exit status are compared with what they should be.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <string>
#include <vector>

#include "document_fixture.h"
#include "tests/support/special_files.h"

extern char** environ;

namespace {

struct CheckRun {
    std::string out;
    std::string err;
    int status;
};

// Waits for pid to end, at most timeoutSeconds; kills it if it has not.
// Its exit status, or -1 when it was killed or did not exit.
int WaitAtMost(pid_t pid, int timeoutSeconds)
{
    int status = 0;
    for (int waited = 0; waited < timeoutSeconds * 100; waited++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Runs quillo-check with args in folder; one that has not ended after a
// minute is killed, with status -1.
CheckRun RunCheck(const std::string& folder, const std::vector<std::string>& args)
{
    std::vector<std::string> words = {QUILLO_CHECK_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string outPath = folder + "/.stdout", errPath = folder + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    CheckRun run = {"", "", -1};
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        run.status = WaitAtMost(pid, 60);
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    return run;
}

// Cells with objects at the given indices: {index, "kind label"}.
std::vector<std::string> World(const std::vector<std::pair<int, std::string>>& objects)
{
    std::vector<std::string> cells = EmptyCellLines();
    for (const auto& [index, cell] : objects)
        cells[(size_t)index] = cell;
    return cells;
}

const std::string CIRCLE = "\xBF\xF8";  /* 원 */
const std::string FORALL = "\xA2\xA3";  /* ∀ */
const std::string SQUARE = "\xBB\xE7\xB0\xA2\xC7\xFC"; /* 사각형 */

using QuilloCheck = DocumentTest;

TEST_F(QuilloCheck, TheFirstLessonIsCheckedLineByLine)
{
    CheckRun run = RunCheck(folder, {QUILLO_EXAMPLES_DIR "/first-lesson.sem"});
    // W S T of each of the 36 lines: true and false sentences, then open
    // formulas, then lines that are not well formed.
    const char* answers[] = {
        "1 1 1", "1 1 1", "1 1 1", "1 1 1", "1 1 1", "1 1 0", "1 1 1", "1 1 1", "1 1 1",
        "1 1 0", "1 1 1", "1 1 0", "1 1 1", "1 1 0", "1 1 0", "1 1 1", "1 1 1", "1 1 1",
        "1 1 1", "1 1 1", "1 1 1", "1 1 1", "1 1 1", "1 1 0", "1 1 0", "1 1 1", "1 1 1",
        "1 1 0", "1 1 1", "1 0 0", "1 0 0", "1 0 0", "0 0 0", "0 0 0", "0 0 0", "0 0 0",
    };
    std::string expected;
    for (int i = 0; i < 36; i++)
        expected += std::string(QUILLO_EXAMPLES_DIR "/first-lesson.sem:") + std::to_string(i + 1) + ": " + answers[i] + "\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_F(QuilloCheck, BlankLinesAreCountedButNotPrintedAndRefusalsPrintTheirMessage)
{
    WriteWholeFile(PathOf("kim.sem"),
                   SemBytes({CIRCLE + "(a)", "", "   ", CIRCLE + "(b)", "x5", FORALL + "x " + SQUARE + "(x)", CIRCLE + "(a"},
                            World({{9, "  1  1"}, {20, "  4  0"}})));
    WriteWholeFile(PathOf("twice.sem"), SemBytes({CIRCLE + "(x)"}, World({{1, "  1  1"}, {16, "  2  1"}})));
    CheckRun run = RunCheck(folder, {"kim.sem", "./twice.sem"});
    EXPECT_EQ(run.out,
              "kim.sem:1: 1 1 1\n"
              "kim.sem:4: error: 토이우주에 없는 상수 \"b\"가 사용되었습니다.\n"
              "kim.sem:5: error: 2 자리의 \"5\"를 알 수 없습니다.\n"
              "kim.sem:6: 1 1 0\n"
              "kim.sem:7: 0 0 0\n"
              "./twice.sem:1: error: 상수기호 a가 (1,2)와 (3,1)에서 이중으로 사용되었습니다.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// A syllable whose lead byte begins a longer predicate word (다 and 더크다,
// 운 and 원, 데 and 뒤, 각 and 가운데) is quoted whole, not as "?".
TEST_F(QuilloCheck, ASyllableThatIsNoSymbolIsQuotedWhole)
{
    WriteWholeFile(PathOf("kim.sem"), SemBytes({"\xB4\xD9" /* 다 */, "\xBF\xEE" /* 운 */, "\xB5\xA5" /* 데 */,
                                                "\xB0\xA2" /* 각 */, CIRCLE + "(a) \xB4\xD9"},
                                               World({{0, "  3  1"}})));
    CheckRun run = RunCheck(folder, {"kim.sem"});
    EXPECT_EQ(run.out,
              "kim.sem:1: error: 1 자리의 \"다\"를 알 수 없습니다.\n"
              "kim.sem:2: error: 1 자리의 \"운\"를 알 수 없습니다.\n"
              "kim.sem:3: error: 1 자리의 \"데\"를 알 수 없습니다.\n"
              "kim.sem:4: error: 1 자리의 \"각\"를 알 수 없습니다.\n"
              "kim.sem:5: error: 5 자리의 \"다\"를 알 수 없습니다.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_F(QuilloCheck, UnreadableFilesAreNamedAndTheOthersStillChecked)
{
    WriteWholeFile(PathOf("good.sem"), SemBytes({CIRCLE + "(a)"}, World({{0, "  3  1"}})));
    WriteWholeFile(PathOf("damaged.sem"), SemBytes({CIRCLE + "(a)"}, std::vector<std::string>(63, "  3  1")));
    CheckRun run = RunCheck(folder, {"missing.sem", "damaged.sem", "good.sem"});
    EXPECT_EQ(run.out, "good.sem:1: 1 1 1\n");
    EXPECT_EQ(run.err,
              "quillo-check: missing.sem: cannot open: No such file or directory\n"
              "quillo-check: damaged.sem: damaged file, not a readable .sem document\n");
    EXPECT_EQ(run.status, 2);
}

// Devices, a FIFO nobody writes to, a socket and a folder are named at once
// with what they are, among the files that are checked.
TEST_F(QuilloCheck, WhatIsNoRegularFileIsNamedAtOnce)
{
    WriteWholeFile(PathOf("good.sem"), SemBytes({CIRCLE + "(a)"}, World({{0, "  3  1"}})));
    ASSERT_EQ(mkfifo(PathOf("fifo.sem").c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(PathOf("socket.sem")));
    ASSERT_EQ(mkdir(PathOf("folder.sem").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/zero", PathOf("zero.sem").c_str()), 0);
    ASSERT_EQ(symlink("good.sem", PathOf("link.sem").c_str()), 0);
    CheckRun run = RunCheck(folder, {"/dev/zero", "/dev/urandom", "fifo.sem", "good.sem", "socket.sem",
                                     "folder.sem", "zero.sem", "link.sem"});
    EXPECT_EQ(run.out, "good.sem:1: 1 1 1\nlink.sem:1: 1 1 1\n");
    EXPECT_EQ(run.err,
              "quillo-check: /dev/zero: cannot open: not a regular file (character device)\n"
              "quillo-check: /dev/urandom: cannot open: not a regular file (character device)\n"
              "quillo-check: fifo.sem: cannot open: not a regular file (FIFO)\n"
              "quillo-check: socket.sem: cannot open: not a regular file (socket)\n"
              "quillo-check: folder.sem: cannot open: Is a directory\n"
              "quillo-check: zero.sem: cannot open: not a regular file (character device)\n");
    EXPECT_EQ(run.status, 2);
}

TEST_F(QuilloCheck, CommandLine)
{
    struct {
        std::vector<std::string> args;
        const char* outStart; // what standard output begins with
        const char* errStart; // what standard error begins with
        int status;
    } cases[] = {
        {{"--help"}, "Usage: quillo-check FILE...", "", 0},
        {{}, "", "Usage: quillo-check FILE...", 2},
        {{"-x"}, "", "quillo-check: unknown option -x", 2},
        {{"--", "-x"}, "", "quillo-check: -x: cannot open", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        CheckRun run = RunCheck(folder, c.args);
        EXPECT_EQ(run.out.substr(0, strlen(c.outStart)), c.outStart);
        EXPECT_EQ(run.err.substr(0, strlen(c.errStart)), c.errStart);
        EXPECT_EQ(run.status, c.status);
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the user's settings file, quillo.conf: its text
// as the program reads and writes it, and the file read and written without
// waiting. Each use of the file runs in a child process of its own, with its
// own configuration folder and its standard error caught, so that a read or
// a write that would wait for ever is seen as "did not return" (the child is
// ended after a minute) and the one line a run says is counted afresh. The
// answers never depend on how long a call took.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/settings_text.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/special_files.h"

namespace {

// ---------------------------------------------------------------------------
// The text
// ---------------------------------------------------------------------------

struct FindRow {
    const char* id;
    std::string text;
    const char* key;
    int found; // 1 when the value is found
    int value;
};

TEST(SettingsText, FindsTheLastEntryOfTheGeneralSection)
{
    const FindRow rows[] = {
        {"as written", "[General]\nscale=150\n", "scale", 1, 150},
        {"CR LF and blanks", "[General]\r\n  scale = 175 \r\n", "scale", 1, 175},
        {"before any header", "scale=200\n[Other]\nscale=125\n", "scale", 1, 200},
        {"header in any case", "[general]\nscale=250\n", "scale", 1, 250},
        {"empty header", "[]\nscale=250\n", "scale", 1, 250},
        {"another section only", "[Window]\nscale=125\n", "scale", 0, 0},
        {"back in General", "[Window]\nscale=125\n[General]\nscale=300\n", "scale", 1, 300},
        {"the last one wins", "[General]\nscale=125\nscale=150\n", "scale", 1, 150},
        {"the last is no number", "[General]\nscale=125\nscale=big\n", "scale", 0, 0},
        {"quoted", "[General]\nscale=\"125\"\n", "scale", 1, 125},
        {"signs", "[General]\nscale=-5\nother=+7\n", "scale", 1, -5},
        {"int's largest", "[General]\nscale=2147483647\n", "scale", 1, INT_MAX},
        {"past int", "[General]\nscale=2147483648\n", "scale", 0, 0},
        {"many digits", "[General]\nscale=00000000000150\n", "scale", 0, 0},
        {"comments", "[General]\n;scale=125\n#scale=150\n", "scale", 0, 0},
        {"no equals sign", "[General]\nscale 125\n", "scale", 0, 0},
        {"key is a prefix", "[General]\nscales=125\nscal=150\n", "scale", 0, 0},
        {"case of keys counts", "[General]\nScale=125\n", "scale", 0, 0},
        {"no end of line", "[General]\nscale=125", "scale", 1, 125},
        {"a NUL in the text", std::string("[General]\nsc\0le=1\nscale=125\n", 28), "scale", 1, 125},
        {"header without its bracket", "[General\nscale=125\n", "scale", 1, 125},
        {"a group named General literally", "[%General]\nscale=125\n", "scale", 0, 0},
        {"no key", "[General]\nscale=125\n", "", 0, 0},
        {"a key that is no key", "[General]\na b=125\n", "a b", 0, 0},
        {"empty text", "", "scale", 0, 0},
    };
    for (const FindRow& r : rows) {
        SCOPED_TRACE(r.id);
        int value = -12345;
        EXPECT_EQ(FindSetting(r.text.data(), r.text.size(), r.key, &value), r.found);
        EXPECT_EQ(value, r.found ? r.value : -12345);
    }
}

struct WriteRow {
    const char* id;
    std::string text;
    std::string written; // the text with scale=150
};

TEST(SettingsText, WritingChangesTheOneEntryAndKeepsEveryOtherByte)
{
    const WriteRow rows[] = {
        {"no file yet", "", "[General]\nscale=150\n"},
        {"as written before", "[General]\nscale=125\n", "[General]\nscale=150\n"},
        {"the same value", "[General]\nscale=150\n", "[General]\nscale=150\n"},
        {"the last of two", "[General]\nscale=125\n;note\nscale=175\nx=1\n",
         "[General]\nscale=125\n;note\nscale=150\nx=1\n"},
        {"CR LF kept", "[General]\r\n scale = 125 \r\nx=1\r\n", "[General]\r\nscale=150\r\nx=1\r\n"},
        {"other keys and sections", "; mine\n[Window]\nscale=3\n[General]\nx=1\n\n[More]\ny=2\n",
         "; mine\n[Window]\nscale=3\n[General]\nscale=150\nx=1\n\n[More]\ny=2\n"},
        {"a header that ends the text", "[Window]\nw=1\n[General]", "[Window]\nw=1\n[General]\nscale=150\n"},
        {"no General header", "[Window]\nscale=3\n", "[General]\nscale=150\n\n[Window]\nscale=3\n"},
        {"entries before any header", "x=1\n", "[General]\nscale=150\n\nx=1\n"},
    };
    for (const WriteRow& r : rows) {
        SCOPED_TRACE(r.id);
        std::string written = WithSetting(r.text.data(), r.text.size(), "scale", 150);
        EXPECT_EQ(written, r.written);
        int value = 0;
        EXPECT_EQ(FindSetting(written.data(), written.size(), "scale", &value), 1);
        EXPECT_EQ(value, 150);
        EXPECT_EQ(WithSetting(written.data(), written.size(), "scale", 150), written) << "a second write changes nothing";
    }
}

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------

// What a child process that used the settings gave back.
struct ChildRun {
    bool returned = false; // it ended by itself, within a minute
    std::string how;       // how it ended, for a failure's message
    std::string result;    // what its body returned
    std::vector<std::string> errorLines; // its standard error, one entry a line
};

// Runs body in a child process whose configuration folder is config, and
// gives back what it returned and said on standard error. A child that has
// not ended after a minute is killed: returned is then false.
ChildRun InChild(const std::string& config, const std::function<std::string()>& body, const std::string& errPath)
{
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        std::string result = body();
        ssize_t written = write(pipeEnds[1], result.data(), result.size());
        (void)written;
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string result;
    int status = 0;
    bool ended = false, allRead = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeEnds[0], POLLIN, 0};
        if (allRead) {
            usleep(10000); // the pipe is closed; the child is on its way out
        } else if (poll(&p, 1, 100) > 0) {
            char buffer[256];
            ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0)
                result.append(buffer, (size_t)n);
            allRead = n == 0;
        }
        ended = waitpid(child, &status, WNOHANG) == child;
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    } else {
        char buffer[256];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            result.append(buffer, (size_t)n);
    }
    close(pipeEnds[0]);
    run.returned = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.how = !ended                ? "still running after a minute"
              : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status));
    run.result = result;
    FILE* f = fopen(errPath.c_str(), "r");
    char line[1024];
    while (f && fgets(line, sizeof line, f))
        run.errorLines.push_back(line);
    if (f)
        fclose(f);
    unlink(errPath.c_str());
    return run;
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "(none)";
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    fclose(f);
    return text;
}

void WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A lock file as Qt and this program write it: process, program, host.
void WriteLock(const std::string& path, long pid, const std::string& host, int ageSeconds)
{
    WriteFile(path, std::to_string(pid) + "\nquillo\n" + host + "\n");
    timeval now;
    gettimeofday(&now, nullptr);
    timeval times[2] = {{now.tv_sec - ageSeconds, 0}, {now.tv_sec - ageSeconds, 0}};
    utimes(path.c_str(), times);
}

std::string ThisHost()
{
    char name[256] = {0};
    gethostname(name, sizeof name - 1);
    return name;
}

// A process id that no process has now: a child that has ended.
long EndedProcess()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return (long)child;
}

// Each case reads the scale, writes 150 and reads it again:
// "first written second".
std::string ReadWriteRead()
{
    int first = ReadSetting("scale", 100);
    int written = WriteSetting("scale", 150);
    int second = ReadSetting("scale", 100);
    return std::to_string(first) + " " + std::to_string(written) + " " + std::to_string(second);
}

class SettingsFile : public ::testing::Test {
protected:
    ScratchFolder config{"quillo-settings"};
    std::string folder = config / "quillo";
    std::string file = folder + "/quillo.conf";
    std::string lock = file + ".lock";
    std::string errPath = config.path.parent_path() / (config.path.filename().string() + ".stderr");
    void SetUp() override { ASSERT_EQ(mkdir(folder.c_str(), 0700), 0); }
    ChildRun Run(const std::function<std::string()>& body = ReadWriteRead)
    {
        return InChild(config.path.string(), body, errPath);
    }
};

// In place of quillo.conf, something that is no regular file: every call
// returns at once with the defaults, the thing is left as it was, and the
// run says one line that names it.
TEST_F(SettingsFile, WhatIsNoRegularFileGivesTheDefaultsAndOneLine)
{
    struct Case {
        const char* id;
        std::function<bool(const std::string&)> make;
        const char* said;
        mode_t kind;
    };
    const Case cases[] = {
        {"a FIFO nobody writes to", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; },
         "not a regular file (FIFO); the default settings are used\n", S_IFIFO},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; },
         "a folder; the default settings are used\n", S_IFDIR},
        {"a socket", [](const std::string& p) { return MakeSocket(p); },
         "not a regular file (socket); the default settings are used\n", S_IFSOCK},
        {"a link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; },
         "not a regular file (character device); the default settings are used\n", S_IFLNK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(c.make(file));
        ChildRun run = Run();
        EXPECT_TRUE(run.returned) << "the settings kept the program waiting: " << run.how;
        EXPECT_EQ(run.result, "100 0 100");
        ASSERT_EQ(run.errorLines.size(), 1u);
        EXPECT_EQ(run.errorLines[0], "Quillo: " + file + ": " + c.said);
        struct stat st;
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "it is left as it was";
        std::filesystem::remove_all(file);
        EXPECT_EQ(ReadFile(lock), "(none)") << "the lock is given back";
    }
}

// A lock file in the way. One left over (an old one of any host, or one of
// this host whose process has ended) is taken over; one that may be in use
// (a new one of another host) or that is no lock file (a folder, a FIFO)
// makes the write give up after a short while: it returns 0, the file keeps
// its value, the run says one line, and reading still works.
TEST_F(SettingsFile, ALockInTheWayNeverKeepsTheProgramWaiting)
{
    struct Case {
        const char* id;
        std::function<void(const std::string&)> make;
        const char* result;     // ReadWriteRead
        const char* said;       // the line, after "Quillo: LOCK: "; "" for none
        bool lockStays;
    };
    const long ended = EndedProcess();
    const Case cases[] = {
        {"an hour old, of a lab machine", [](const std::string& p) { WriteLock(p, 4242, "lab-pc-07", 3600); },
         "125 1 150", "", false},
        {"new, of a process of this host that has ended",
         [&](const std::string& p) { WriteLock(p, ended, ThisHost(), 0); }, "125 1 150", "", false},
        {"new, of a lab machine", [](const std::string& p) { WriteLock(p, 4242, "lab-pc-07", 0); }, "125 0 125",
         "held by another program (process 4242 on lab-pc-07); the setting is not saved\n", true},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "125 0 125",
         "a folder, not a lock file; the setting is not saved\n", true},
        {"an old folder with a file in it",
         [](const std::string& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             WriteFile(p + "/x", "x");
             timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
             utimes(p.c_str(), old);
         },
         "125 0 125", "a folder, not a lock file; the setting is not saved\n", true},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "125 0 125",
         "not a regular file (FIFO), not a lock file; the setting is not saved\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        WriteFile(file, "[General]\nscale=125\n");
        c.make(lock);
        ChildRun run = Run();
        EXPECT_TRUE(run.returned) << "the lock kept the program waiting: " << run.how;
        EXPECT_EQ(run.result, c.result);
        if (*c.said) {
            ASSERT_EQ(run.errorLines.size(), 1u);
            EXPECT_EQ(run.errorLines[0], "Quillo: " + lock + ": " + c.said);
        } else {
            EXPECT_TRUE(run.errorLines.empty()) << run.errorLines[0];
        }
        EXPECT_EQ(ReadFile(file), std::string("[General]\nscale=") + (c.lockStays ? "125" : "150") + "\n");
        struct stat st;
        EXPECT_EQ(lstat(lock.c_str(), &st) == 0, c.lockStays);
        std::filesystem::remove_all(lock);
    }
}

// A write puts a whole new file in place: the file keeps its permissions, a
// link to it stays a link and its file gets the value, the rest of the text
// stays, and nothing else is left in the folder. Without a configuration
// folder yet, the folders are made, the user's alone.
TEST_F(SettingsFile, AWriteReplacesTheFileWholeAndKeepsWhatItHeld)
{
    WriteFile(file, "; mine\n[General]\r\nscale=125\r\nother=7\r\n[Window]\nscale=3\n");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ChildRun run = Run();
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.result, "125 1 150");
    EXPECT_TRUE(run.errorLines.empty());
    EXPECT_EQ(ReadFile(file), "; mine\n[General]\r\nscale=150\r\nother=7\r\n[Window]\nscale=3\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    std::string kept = config / "dotfiles.conf";
    WriteFile(kept, "[General]\nscale=200\n");
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(symlink(kept.c_str(), file.c_str()), 0);
    run = Run();
    EXPECT_EQ(run.result, "200 1 150");
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(kept), "[General]\nscale=150\n");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"quillo.conf"});

    std::filesystem::remove_all(folder);
    std::string deeper = config / "new/config";
    ChildRun fresh = InChild(deeper, ReadWriteRead, errPath);
    EXPECT_EQ(fresh.result, "100 1 150");
    EXPECT_TRUE(fresh.errorLines.empty());
    EXPECT_EQ(ReadFile(deeper + "/quillo/quillo.conf"), "[General]\nscale=150\n");
    ASSERT_EQ(stat((deeper + "/quillo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A run says at most one line about its settings, however many calls fail.
TEST_F(SettingsFile, ARunSaysOneLineHoweverManyCallsFail)
{
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
    ChildRun run = Run([] {
        std::string answers;
        for (int i = 0; i < 5; i++)
            answers += std::to_string(ReadSetting("scale", 100)) + std::to_string(WriteSetting("scale", 125));
        return answers;
    });
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.result, "10001000100010001000"); // 100 and 0, five times
    EXPECT_EQ(run.errorLines.size(), 1u);
}

} // namespace

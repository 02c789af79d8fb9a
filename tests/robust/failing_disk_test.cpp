// SPDX-License-Identifier: GPL-3.0-or-later
// Saving onto a failing disk, in the whole program: a fault at each of the
// writer's file calls in turn (open, fdopen, each write, flush, fsync,
// fclose, link, rename, and for a file written into, ftruncate), a file
// system that is full, and a program killed in the middle of a save. Every
// failed save must show "Could not write file %s!", keep the edits counted
// as unsaved, and leave the previous file whole, byte for byte, with nothing
// beside it; a killed save must leave the previous file whole (or, for a
// file written into, a start of the new text in it and the whole new text
// hidden beside it) and nothing a student would see, and the next save must
// remove what it left.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/formula_lines.h"
#include "document/semfile.h"
#include "resources/menus.h"
#include "shell/document_commands.h"
#include "tests/robust/file_faults.h"
#include "tests/robust/robust_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"

extern char** environ;

namespace {

using namespace robust;

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file in folder and its bytes.
std::map<std::string, std::string> FolderContents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const std::string& name : FilesIn(folder))
        contents[name] = ReadBytes(folder / name);
    return contents;
}

// The kinds of the calls named: "write 12" is a "write".
std::set<std::string> CallKinds(const std::vector<std::string>& names)
{
    std::set<std::string> kinds;
    for (const std::string& name : names)
        kinds.insert(name.substr(0, name.find(' ')));
    return kinds;
}

std::string Caption()
{
    char text[600];
    GetWindowCaption(MainWindow, text, sizeof text);
    return text;
}

class FailingDisk : public QuilloApp {
protected:
    ScratchFolder folder{"quillo-robust-disk-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::string document = folder / "doc.sem";
    std::string previous = ExampleDocument();

    void SetUp() override
    {
        WriteBytes(document, previous);
        TestTakeBoxes();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }
    void TearDown() override
    {
        DisarmFault();
        QuilloApp::TearDown();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }
    // The document opened and edited: a line typed at the end of line 1.
    void StartEdited()
    {
        Start(document.c_str());
        ASSERT_TRUE(TestTakeBoxes().empty());
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
        TestKey(KEY_END, 0, "");
        TestType(" x");
        ProcessPendingEvents();
        ASSERT_EQ(DocumentModified, 1);
    }
    static MsgResult Command(int command)
    {
        MsgResult result = SendMessage(MainWindow, MSG_COMMAND, (WParam)command, 0);
        ProcessPendingEvents();
        return result;
    }
    // Makes each file call of the command fail in turn, from the first until
    // a run in which no call failed, and returns the kinds of call that
    // failed; *calls is the number of calls of that last run. Each failed
    // save must show the box for shownName, keep the edits unsaved and the
    // caption, and leave every file in the folder as it was, byte for byte,
    // with none added. Save As is answered with saveAs each time.
    std::set<std::string> FailEachCall(int command, const std::string& shownName, int* calls,
                                       const std::string& saveAs = "")
    {
        const std::string caption = Caption();
        const std::map<std::string, std::string> before = FolderContents(folder.path);
        std::set<std::string> failedCalls;
        for (int call = 1;; call++) {
            if (!saveAs.empty())
                TestAnswerFileDialogs({saveAs});
            ArmFault(call);
            MsgResult saved = Command(command);
            DisarmFault();
            std::vector<TestBox> boxes = TestTakeBoxes();
            if (FaultPlan().calls < call) { // every call made, none failed: the save went through
                EXPECT_EQ(saved, 1);
                EXPECT_TRUE(boxes.empty());
                EXPECT_EQ(DocumentModified, 0);
                *calls = call - 1;
                return failedCalls;
            }
            const std::string& name = FaultPlan().names[(size_t)call - 1];
            SCOPED_TRACE("a fault at call " + std::to_string(call) + ", " + name);
            failedCalls.insert(name.substr(0, name.find(' ')));
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(boxes.size(), 1u);
            if (!boxes.empty()) {
                EXPECT_EQ(boxes[0].text, "Could not write file " + shownName + "!");
            }
            EXPECT_EQ(FolderContents(folder.path), before);
            EXPECT_EQ(DocumentModified, 1);
            if (saveAs.empty()) { // Save As names the document before it writes
                EXPECT_EQ(Caption(), caption);
            }
            if (call >= 1000) {
                ADD_FAILURE() << "the save never ends";
                return failedCalls;
            }
        }
    }
};

const std::set<std::string> CALLS_OF_EVERY_SAVE = {"open", "fdopen", "write", "flush", "fsync", "fclose"};

// Save, then Save As to a new name, each with a fault at every call in turn.
TEST_F(FailingDisk, AFaultAtEachFileCallOfASaveKeepsThePreviousFileWhole)
{
    StartEdited();
    int calls = 0;
    std::set<std::string> failedCalls = FailEachCall(CMD_SAVE, "doc.sem", &calls);
    // Every kind of call the save makes was made to fail; "link" only where
    // the new file is made unnamed.
    EXPECT_EQ(failedCalls, CallKinds(FaultPlan().names));
    for (const std::string& kind : CALLS_OF_EVERY_SAVE)
        EXPECT_EQ(failedCalls.count(kind), 1u) << kind;
    EXPECT_EQ(failedCalls.count("rename"), 1u);
    // The lesson's lines, the separator and the 64 cells are written one by one.
    EXPECT_GT(calls, 70);
    std::string saved = ReadBytes(document);
    EXPECT_NE(saved, previous);
    EXPECT_EQ(FilesIn(folder.path), std::vector<std::string>{"doc.sem"});
    printf("faults in Save: %d file calls, each made to fail in turn\n", calls);

    // Save As to a name not yet taken: a failed write leaves no file at all.
    TestType("y");
    std::string fresh = folder / "fresh.sem";
    FailEachCall(CMD_SAVE_AS, "fresh.sem", &calls, fresh);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(ReadBytes(document), saved);
}

// A document with a second name is written into, after a copy of the new
// text is on disk beside it: a fault at any call, also while the new text
// goes into the document itself, leaves both names with the previous text.
TEST_F(FailingDisk, AFaultAtEachFileCallOfASaveIntoALinkedFileKeepsItWhole)
{
    std::string copy = folder / "copy.sem";
    fs::create_hard_link(document, copy);
    StartEdited();
    int calls = 0;
    std::set<std::string> failedCalls = FailEachCall(CMD_SAVE, "doc.sem", &calls);
    EXPECT_EQ(failedCalls, CallKinds(FaultPlan().names));
    for (const std::string& kind : CALLS_OF_EVERY_SAVE)
        EXPECT_EQ(failedCalls.count(kind), 1u) << kind;
    EXPECT_EQ(failedCalls.count("ftruncate"), 1u);
    EXPECT_NE(ReadBytes(document), previous);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(document));
    EXPECT_EQ(fs::hard_link_count(document), 2u);
    EXPECT_EQ(FilesIn(folder.path), (std::vector<std::string>{"copy.sem", "doc.sem"}));
    printf("faults in Save into a linked file: %d file calls, each made to fail in turn\n", calls);
}

// Closing with unsaved edits, Yes, and a save that fails: the program stays.
TEST_F(FailingDisk, AFailedSaveAtThePromptKeepsTheProgramAndTheFile)
{
    StartEdited();
    TestAnswerBoxes({ANSWER_YES});
    ArmFault(1); // the open
    TestKey('X', ACCEL_ALT, "");
    ProcessPendingEvents();
    DisarmFault();
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Save current changes in doc.sem");
    EXPECT_EQ(boxes[1].text, "Could not write file doc.sem!");
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(ReadBytes(document), previous);
}

// The child program, with its standard output read line by line.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;

    explicit Child(const std::vector<std::string>& args)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::vector<char*> argv;
        std::string program = ROBUST_CHILD;
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        out = fdopen(pipeEnds[0], "r");
    }
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait();
        }
        if (out != nullptr)
            fclose(out);
    }
    // The next line of its output without the line end; "" at its end.
    std::string Line()
    {
        char line[512];
        if (out == nullptr || fgets(line, sizeof line, out) == nullptr)
            return "";
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    // Its exit status, or 128 + the signal that ended it.
    int Wait()
    {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(FailingDisk, ASaveIntoAFullFileSystemKeepsThePreviousFileWhole)
{
    fs::path mountPoint = folder.path / "tmpfs";
    fs::create_directories(mountPoint);
    Child child({"full-disk", mountPoint.string()});
    ASSERT_GT(child.pid, 0);
    for (std::string line; !(line = child.Line()).empty();)
        printf("%s\n", line.c_str());
    int status = child.Wait();
    if (status == 77)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(status, 0) << "see the child's reasons above";
}

// The calls of a save of the document, as the child lists them when nothing
// stops it; the document then holds what that save wrote.
std::vector<std::string> CallsOfASave(const std::string& document)
{
    std::vector<std::string> calls;
    Child child({"stop-in-save", document, "0"});
    for (std::string line; !(line = child.Line()).empty();)
        if (line.rfind("call ", 0) == 0)
            calls.push_back(line.substr(line.find(' ', 5) + 1));
    EXPECT_EQ(child.Wait(), 0);
    return calls;
}

// The calls to stop a save at: every call but the bulk of the writes, of
// which those at the start, in the middle and at the end of each run of
// writes stand for the rest.
std::vector<int> StopsIn(const std::vector<std::string>& calls)
{
    std::vector<int> stops;
    for (size_t i = 0; i < calls.size(); i++) {
        bool write = calls[i].rfind("write", 0) == 0;
        if (!write) {
            stops.push_back((int)i + 1);
            continue;
        }
        size_t first = i, last = i;
        while (first > 0 && calls[first - 1].rfind("write", 0) == 0)
            first--;
        while (last + 1 < calls.size() && calls[last + 1].rfind("write", 0) == 0)
            last++;
        if (i <= first + 1 || i == (first + last) / 2 || i == last)
            stops.push_back((int)i + 1);
    }
    return stops;
}

// Names in the folder that do not begin with a dot, but for the documents'.
std::vector<std::string> VisibleStrays(const fs::path& folder)
{
    std::vector<std::string> strays;
    for (const std::string& name : FilesIn(folder))
        if (name != "doc.sem" && name != "copy.sem" && name[0] != '.')
            strays.push_back(name);
    return strays;
}

// Kills a save of the document at each stop in turn, the previous text put
// back before each. After each kill the document holds the previous text,
// or, where it was being written into, a start of the new text (or all of
// it) while a hidden file beside it holds the whole new text (saved);
// nothing is left that does not begin with a dot.
// What the kills leave stays for the next: it must not change their calls.
// Returns how many files the kills left.
size_t KillAtEachStop(const std::string& document, const std::string& previous, const std::string& saved,
                      const std::vector<std::string>& calls)
{
    fs::path folder = fs::path(document).parent_path();
    std::vector<int> stops = StopsIn(calls);
    for (int stop : stops) {
        SCOPED_TRACE("killed at call " + std::to_string(stop) + ", " + calls[(size_t)stop - 1]);
        WriteBytes(document, previous);
        std::map<std::string, std::string> before = FolderContents(folder);
        Child child({"stop-in-save", document, std::to_string(stop)});
        std::string line;
        while (!(line = child.Line()).empty() && line.rfind("stopped", 0) != 0) {
        }
        EXPECT_EQ(line, "stopped " + calls[(size_t)stop - 1]);
        kill(child.pid, SIGKILL);
        EXPECT_EQ(child.Wait(), 128 + SIGKILL);
        EXPECT_EQ(VisibleStrays(folder), std::vector<std::string>{});
        const std::string now = ReadBytes(document);
        if (now != previous && now != saved) {
            // Written into, and cut short: a start of the new text, never
            // new bytes followed by old ones, so that it reads as damaged
            // and Open offers the copy.
            EXPECT_EQ(saved.compare(0, now.size(), now), 0) << "the document holds new and old bytes";
        }
        if (now != previous) {
            bool copyBeside = false;
            for (const auto& [name, bytes] : FolderContents(folder))
                copyBeside = copyBeside || (before.count(name) == 0 && bytes == saved);
            EXPECT_TRUE(copyBeside) << "the document is no longer whole, and no copy of the new text is beside it";
        }
    }
    size_t documents = fs::exists(folder / "copy.sem") ? 2 : 1;
    return FilesIn(folder).size() - documents;
}

TEST_F(FailingDisk, ASaveKilledHalfWayKeepsThePreviousFileWhole)
{
    std::vector<std::string> calls = CallsOfASave(document);
    ASSERT_GT(calls.size(), 70u);
    std::string saved = ReadBytes(document);
    ASSERT_NE(saved, previous);
    size_t leftovers = KillAtEachStop(document, previous, saved, calls);

    // The file is sound, and a save after all this goes through and removes
    // what the killed saves left.
    StartEdited();
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Command(CMD_SAVE), 1);
    EXPECT_EQ(FilesIn(folder.path), std::vector<std::string>{"doc.sem"});
    EXPECT_EQ(ReadBytes(document), saved);
    printf("saves killed half-way: %zu, at the calls of a save of %zu calls; %zu hidden files left, "
           "removed by the next save\n",
           StopsIn(calls).size(), calls.size(), leftovers);
}

TEST_F(FailingDisk, ASaveIntoALinkedFileKilledHalfWayLeavesAWholeText)
{
    std::string copy = folder / "copy.sem";
    fs::create_hard_link(document, copy);
    std::vector<std::string> calls = CallsOfASave(document);
    ASSERT_GT(calls.size(), 70u);
    std::string saved = ReadBytes(document);
    ASSERT_NE(saved, previous);
    ASSERT_EQ(ReadBytes(copy), saved);
    size_t leftovers = KillAtEachStop(document, previous, saved, calls);
    EXPECT_EQ(fs::hard_link_count(document), 2u);

    WriteBytes(document, previous); // the last kill came after the new text was in
    StartEdited();
    EXPECT_EQ(Command(CMD_SAVE), 1);
    EXPECT_EQ(FilesIn(folder.path), (std::vector<std::string>{"copy.sem", "doc.sem"}));
    EXPECT_EQ(ReadBytes(document), saved);
    EXPECT_EQ(ReadBytes(copy), saved);
    EXPECT_EQ(fs::hard_link_count(document), 2u);
    printf("saves into a linked file killed half-way: %zu, at the calls of a save of %zu calls; %zu hidden "
           "files left, removed by the next save\n",
           StopsIn(calls).size(), calls.size(), leftovers);
}

} // namespace
